#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "config/locations.h"

// The writers that the crash tests kill. Each one writes a set of state files through the
// agent's own functions, over and over and as fast as it can, switching between two valid
// versions, and prints "." after every completed step so that the test sees how far it got. A
// step that fails prints "!" and the error on a line, and the writer exits with code 3.
// tests/crash_writer runs them in a process of their own; built into test programs only.
namespace tarnview::testsupport::crash {

enum class Scenario {
  // rules.json and rules.sig through rules::Save, two signed packs in turn.
  Rules,
  // config.json through WriteConfigFile with a token, then ClearEnrollmentToken.
  Config,
  // The enrolment of a fresh device: device.key through Client::New, device.json through
  // Enroll (twice, the second replacing the first), ClearEnrollmentToken; then back to a
  // fresh device that still has its token.
  Enrolment,
};

struct WriterSetup {
  Scenario scenario;
  config::Locations locations;  // the state directory and a policy location
  std::string serverURL;        // the console, for Enrolment
};

// The command-line arguments of tests/crash_writer for setup, and back.
std::vector<std::string> writerArguments(const WriterSetup& setup);
std::optional<WriterSetup> writerSetupOf(const std::vector<std::string>& arguments);

// Runs the writer until the process is killed, or until it has done `steps` steps when given,
// and returns the process exit code.
int runWriter(const WriterSetup& setup, std::optional<long> steps = std::nullopt);

// A pack signed with the test key, and the rules.sig that Save stores for it.
struct SignedPack {
  std::string version;
  std::string text;
  std::string signature;
  std::string signatureFile;
};
// The two packs of the Rules scenario, of different sizes.
const std::array<SignedPack, 2>& rulePacks();

inline constexpr std::string_view kToken = "crash-test-token-0123456789abcdef";

// What the Config and Enrolment scenarios write with WriteConfigFile.
config::Config configWithToken(const std::string& serverURL);
// config.json exactly as WriteConfigFile and ClearEnrollmentToken leave it.
std::string configFileWithToken(const std::string& serverURL);
std::string configFileWithoutToken(const std::string& serverURL);

}  // namespace tarnview::testsupport::crash
