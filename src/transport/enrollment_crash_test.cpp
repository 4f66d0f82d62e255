#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "agent/version.h"
#include "config/config_file.h"
#include "config/load.h"
#include "platform/files/whole_file.h"
#include "testsupport/env_of.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/scratch_policy.h"
#include "testsupport/temp_dir.h"
#include "testsupport/writer_kills.h"
#include "transport/client.h"

namespace tarnview::transport {
namespace {

using testsupport::TempDir;
namespace crash = testsupport::crash;

bool exists(const std::string& path) { return static_cast<bool>(platform::readFile(path)); }

// A console that enrols every device, alternating between two device ids.
testsupport::LoopbackHttpServer::Responder enrollingConsole() {
  return [turn = std::make_shared<std::atomic<int>>(0)](const std::string&,
                                                        testsupport::LoopbackSocket& connection) {
    const std::string id = (*turn)++ % 2 == 0 ? "device-a" : "device-b";
    connection.sendAll(testsupport::httpAnswer(200, R"({"device_id":")" + id + R"("})"));
  };
}

// Kills a device at every point of its enrolment: device.key, device.json and the token in
// config.json are each whole, and the next start finds either a complete identity that it
// uses, or none and a token to enrol with.
TEST(EnrollmentCrash, KilledEnrolmentLeavesAnIdentityOrATokenNeverHalfOfOne) {
  auto console = testsupport::LoopbackHttpServer::start(enrollingConsole(), false, 1 << 20);
  ASSERT_TRUE(console) << console.error().text();
  const std::string server = "http://127.0.0.1:" + std::to_string((*console)->port());
  TempDir state;
  testsupport::ScratchPolicy policy;
  const config::Locations locations{state.path(), policy.location()};
  const std::string configPath = state.path("config.json");
  ASSERT_TRUE(config::WriteConfigFile(configPath, crash::configWithToken(server)));
  const std::vector<std::string> configs = {crash::configFileWithToken(server),
                                            crash::configFileWithoutToken(server)};
  // How many kills left each state, named by what was there: "left_key_identity_token", ...
  std::map<std::string, int> states;

  const crash::WriterSetup setup{crash::Scenario::Enrolment, locations, server};
  const crash::KillTally tally = crash::killRepeatedly(setup, [&](const crash::KilledRun& run) {
    SCOPED_TRACE(crash::describe(run));
    ASSERT_TRUE(crash::versionHeld(configPath, configs));
    const bool hadKey = exists(state.path("device.key"));
    const bool hadIdentity = exists(state.path("device.json"));
    if (hadKey) {
      EXPECT_TRUE(DeviceKey::seedOfKeyFile(*platform::readFile(state.path("device.key"))));
    }
    const config::LoadResult loaded = config::loadFrom(locations, testsupport::envOf({}));
    ASSERT_FALSE(loaded.error) << loaded.error->text();
    const base::Result<Client> client =
        Client::New(server, state.path(), std::string(agent::agentVersion));
    ASSERT_TRUE(client) << client.error().text();
    EXPECT_EQ(client->Enrolled(), hadIdentity) << "device.json is there but not used";
    EXPECT_TRUE(client->Enrolled() || !loaded.config.EnrollmentToken.empty())
        << "neither an identity nor a token";
    EXPECT_THAT(
        crash::strayFiles(state.path(), {"config.json", "config.json.tmp", "device.key",
                                         "device.key.tmp", "device.json", "device.json.tmp"}),
        testing::IsEmpty());
    ++states[std::string("left") + (hadKey ? "_key" : "") + (hadIdentity ? "_identity" : "") +
             (loaded.config.EnrollmentToken.empty() ? "" : "_token")];
  });

  // What the kills left behind, the next rounds of enrolment take up again.
  crash::completeSteps(setup, 16);
  EXPECT_THAT(crash::strayFiles(state.path(), {"config.json", "device.key", "device.json"}),
              testing::IsEmpty());
  EXPECT_GE(tally.killsAfterAStep, tally.kills / 10) << "the kills missed the writes";
  RecordProperty("kills", tally.kills);
  RecordProperty("kills_after_a_step", tally.killsAfterAStep);
  RecordProperty("kills_leaving_a_temporary_file", tally.killsMidWrite);
  for (const auto& [files, count] : states) RecordProperty(files, count);
}

}  // namespace
}  // namespace tarnview::transport
