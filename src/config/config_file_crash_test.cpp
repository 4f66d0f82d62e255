#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/config_file.h"
#include "config/load.h"
#include "testsupport/env_of.h"
#include "testsupport/scratch_policy.h"
#include "testsupport/temp_dir.h"
#include "testsupport/writer_kills.h"

namespace tarnview::config {
namespace {

using testsupport::TempDir;
namespace crash = testsupport::crash;

constexpr char kServer[] = "https://console.example.test";

// Kills WriteConfigFile and ClearEnrollmentToken at every point of their work: config.json is
// always whole, with the token or without it, and the next start loads it.
TEST(ConfigFileCrash, KilledWritesLeaveAWholeConfigThatLoads) {
  TempDir state;
  testsupport::ScratchPolicy policy;
  const Locations locations{state.path(), policy.location()};
  const std::string path = state.path("config.json");
  ASSERT_TRUE(WriteConfigFile(path, crash::configWithToken(kServer)));
  const std::vector<std::string> versions = {crash::configFileWithToken(kServer),
                                             crash::configFileWithoutToken(kServer)};

  const crash::WriterSetup setup{crash::Scenario::Config, locations, kServer};
  const crash::KillTally tally = crash::killRepeatedly(setup, [&](const crash::KilledRun& run) {
    SCOPED_TRACE(crash::describe(run));
    const auto version = crash::versionHeld(path, versions);
    ASSERT_TRUE(version);
    const LoadResult loaded = loadFrom(locations, testsupport::envOf({}));
    EXPECT_FALSE(loaded.error) << loaded.error->text();
    EXPECT_EQ(loaded.config.ServerURL, kServer);
    EXPECT_EQ(loaded.config.EnrollmentToken, *version == 0 ? crash::kToken : "");
    EXPECT_THAT(crash::strayFiles(state.path(), {"config.json", "config.json.tmp"}),
                testing::IsEmpty());
  });

  // What the kills left behind, the next write takes up again.
  crash::completeSteps(setup, 2);
  EXPECT_THAT(crash::strayFiles(state.path(), {"config.json"}), testing::IsEmpty());
  EXPECT_GE(tally.killsAfterAStep, tally.kills / 10) << "the kills missed the writes";
  RecordProperty("kills", tally.kills);
  RecordProperty("kills_after_a_write", tally.killsAfterAStep);
  RecordProperty("kills_leaving_a_temporary_file", tally.killsMidWrite);
}

}  // namespace
}  // namespace tarnview::config
