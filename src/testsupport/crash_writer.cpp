/*
 * Repeats one kind of change to the state directory, so that a test can kill the process partway
 * and examine the files. A WriterSetup travels through a command line by way of writerArguments()
 * and writerSetupOf(), and runWriter() picks the loop for its scenario. The loops hand the status
 * of each step to a StepCounter, which prints a mark and says whether to go on. The packs and
 * config texts at the end give the contents to compare with.
 */
#include "testsupport/crash_writer.h"

#include <cstdio>

#include "agent/version.h"
#include "config/config_file.h"
#include "config/load.h"
#include "config/token_handoff.h"
#include "platform/files/open_file.h"
#include "platform/files/path.h"
#include "rules/rule_store.h"
#include "testsupport/env_of.h"
#include "testsupport/rules_signer.h"
#include "transport/client.h"
#include "platform/state_protection/state_file_names.h"

namespace tarnview::testsupport::crash {
namespace {

// The order must follow the values of Scenario, because names are converted to and from it by
// index.
constexpr std::string_view kScenarioNames[] = {"rules", "config", "enrolment"};

std::string packText(const std::string& version, int rules) {
  std::string text = R"({"version":")" + version + R"(","rules":[)";
  for (int i = 0; i < rules; ++i) {
    text += std::string(i > 0 ? "," : "") + R"({"id":"rule-)" + std::to_string(i) +
            R"(","name":"a rule that makes the pack long","match":{"type":"process"}})";
  }
  return text + "]}\n";
}

SignedPack signedPack(const std::string& version, int rules) {
  const std::string text = packText(version, rules);
  const std::string signature = testKeySigner().sign(text);
  // The last field is the signature file as Save writes it, with one newline at the end.
  return {version, text, signature, signature + "\n"};
}

// Counts the steps, reports each one, and stops the writer after the last one asked for.
class StepCounter {
 public:
  // Without a limit the writer runs until it is killed or a step fails.
  explicit StepCounter(std::optional<long> limit) : limit_(limit) {}

  // False once the writer should stop.
  bool done(const base::Status& status) {
    if (!status) {
      std::printf("!%s\n", status.error().text().c_str());
      std::fflush(stdout);
      failed_ = true;
      return false;
    }
    std::fputc('.', stdout);
    // Flushed at once, since a killed process loses buffered output. The mark follows the finished
    // step, so a kill in between leaves one step done but not reported.
    std::fflush(stdout);
    // With a limit of 2, the first step gives 1 < 2 and goes on, and the second gives 2 < 2 and
    // stops. The check comes after a step, so even a limit of 0 lets one happen.
    return !limit_ || ++taken_ < *limit_;
  }
  int exitCode() const { return failed_ ? 3 : 0; }

 private:
  std::optional<long> limit_;
  long taken_ = 0;
  bool failed_ = false;
};

void writeRules(const WriterSetup& setup, StepCounter& steps) {
  // The exclusive or switches i between 0 and 1, so each save replaces the other pack.
  for (std::size_t i = 0;; i ^= 1) {
    const SignedPack& pack = rulePacks()[i];
    if (!steps.done(rules::Save(setup.locations.stateDir, pack.text, pack.signature))) return;
  }
}

void writeConfig(const WriterSetup& setup, StepCounter& steps) {
  const std::string path = platform::joinPath(setup.locations.stateDir, platform::kConfigFileName);
  for (;;) {
    if (!steps.done(config::WriteConfigFile(path, configWithToken(setup.serverURL)))) return;
    config::clearEnrollmentTokenAt(setup.locations);
    // Clearing the token yields no status here, so an empty one, which means success, counts it as
    // a step.
    if (!steps.done({})) return;
  }
}

// One round from whatever a start finds: enrolment while a token is there, then back to a
// device with a token and no key. The token goes back first, so that no moment leaves a device
// that has neither an identity nor a token to enrol with.
bool enrolmentRound(const WriterSetup& setup, StepCounter& steps) {
  // The empty environment is there so that the settings come from the files in setup.locations.
  const config::LoadResult loaded = config::loadFrom(setup.locations, envOf({}));
  if (loaded.error) return steps.done(base::fail(*loaded.error));
  base::Result<transport::Client> client = transport::Client::New(
      loaded.config.ServerURL, setup.locations.stateDir, std::string(agent::agentVersion));
  if (!client) return steps.done(base::fail(client.error()));
  if (!steps.done({})) return false;
  const std::string& token = loaded.config.EnrollmentToken;
  // A killed round can leave a token behind or a device without its enrolment, and either leads
  // back to enrolling. A full round then takes seven steps, and one that skips this block takes
  // four.
  if (!token.empty() || !client->Enrolled()) {
    if (!steps.done(client->Enroll(token, {})) || !steps.done(client->Enroll(token, {}))) {
      return false;
    }
    config::clearEnrollmentTokenAt(setup.locations);
    if (!steps.done({})) return false;
  }
  const std::string configPath = platform::joinPath(setup.locations.stateDir, platform::kConfigFileName);
  // The && stops at the first step that fails or reaches the limit, so the later removals are not
  // made.
  return steps.done(config::WriteConfigFile(configPath, configWithToken(setup.serverURL))) &&
         steps.done(platform::removeFile(client->identityPath())) &&
         steps.done(platform::removeFile(client->keyPath()));
}

void writeEnrolments(const WriterSetup& setup, StepCounter& steps) {
  while (enrolmentRound(setup, steps)) {
  }
}

}  // namespace

std::vector<std::string> writerArguments(const WriterSetup& setup) {
  return {std::string(kScenarioNames[static_cast<int>(setup.scenario)]), setup.locations.stateDir,
          setup.locations.policy, setup.serverURL};
}

// Reads the four arguments in the order writerArguments() writes them. Another count or an unknown
// name gives nullopt.
std::optional<WriterSetup> writerSetupOf(const std::vector<std::string>& arguments) {
  if (arguments.size() != 4) return std::nullopt;
  for (int i = 0; i < static_cast<int>(std::size(kScenarioNames)); ++i) {
    if (arguments[0] == kScenarioNames[i]) {
      return WriterSetup{static_cast<Scenario>(i), {arguments[1], arguments[2]}, arguments[3]};
    }
  }
  return std::nullopt;
}

int runWriter(const WriterSetup& setup, std::optional<long> steps) {
  StepCounter counter(steps);
  switch (setup.scenario) {
    case Scenario::Rules:
      writeRules(setup, counter);
      break;
    case Scenario::Config:
      writeConfig(setup, counter);
      break;
    case Scenario::Enrolment:
      writeEnrolments(setup, counter);
      break;
  }
  return counter.exitCode();
}

const std::array<SignedPack, 2>& rulePacks() {
  // Built and signed once, on first use. The packs differ in version and length, 10 rules against
  // 80, so comparing whole texts tells them apart.
  static const std::array<SignedPack, 2> packs = {signedPack("crash-old", 10),
                                                  signedPack("crash-new", 80)};
  return packs;
}

config::Config configWithToken(const std::string& serverURL) {
  config::Config config;
  config.ServerURL = serverURL;
  config.EnrollmentToken = std::string(kToken);
  config.Group = "crash-group";
  return config;
}

// Spelled out by hand, so the comparison does not depend on the code that writes the file. The URL
// goes in unescaped and must hold no quote or backslash.
std::string configFileWithToken(const std::string& serverURL) {
  return "{\n  \"enrollment_token\": \"" + std::string(kToken) +
         "\",\n  \"group\": \"crash-group\",\n  \"server_url\": \"" + serverURL + "\"\n}";
}

std::string configFileWithoutToken(const std::string& serverURL) {
  return "{\n  \"group\": \"crash-group\",\n  \"server_url\": \"" + serverURL + "\"\n}";
}

}  // namespace tarnview::testsupport::crash
