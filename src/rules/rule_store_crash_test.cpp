#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rules/rule_store.h"
#include "testsupport/temp_dir.h"
#include "testsupport/writer_kills.h"

namespace tarnview::rules {
namespace {

using testsupport::TempDir;
namespace crash = testsupport::crash;

// Kills Save at every point of its work: each cache file is whole, the old one or the new one,
// and a start loads the pack that both files belong to. The files come from two saves only in
// the moment between their two renames, and a start then falls back to the built-in pack.
TEST(RuleStoreCrash, KilledSaveLeavesWholeFilesAndAPackThatLoads) {
  TempDir state;
  const auto& packs = crash::rulePacks();
  ASSERT_TRUE(Save(state.path(), packs[0].text, packs[0].signature));
  const crash::WriterSetup setup{
      crash::Scenario::Rules, {state.path(), state.path("policy")}, "none"};
  const std::string packPath = state.path("rules.json");
  const std::string signaturePath = state.path("rules.sig");
  int fromTwoSaves = 0;

  const crash::KillTally tally = crash::killRepeatedly(setup, [&](const crash::KilledRun& run) {
    SCOPED_TRACE(crash::describe(run));
    const auto pack = crash::versionHeld(packPath, {packs[0].text, packs[1].text});
    const auto signature =
        crash::versionHeld(signaturePath, {packs[0].signatureFile, packs[1].signatureFile});
    ASSERT_TRUE(pack && signature);
    const LoadedPack loaded = Load(state.path());
    if (*pack == *signature) {
      EXPECT_EQ(loaded.source, "cache");
      EXPECT_EQ(loaded.pack.Version, packs[*pack].version);
    } else {
      ++fromTwoSaves;
      EXPECT_EQ(loaded.source, "embedded");
    }
    EXPECT_THAT(crash::strayFiles(state.path(),
                                  {"rules.json", "rules.sig", "rules.json.tmp", "rules.sig.tmp"}),
                testing::IsEmpty());
  });

  // What the kills left behind, the next save takes up again.
  crash::completeSteps(setup, 2);
  EXPECT_THAT(crash::strayFiles(state.path(), {"rules.json", "rules.sig"}), testing::IsEmpty());
  EXPECT_GE(tally.killsAfterAStep, tally.kills / 10) << "the kills missed the writes";
  RecordProperty("kills", tally.kills);
  RecordProperty("kills_after_a_save", tally.killsAfterAStep);
  RecordProperty("kills_leaving_a_temporary_file", tally.killsMidWrite);
  RecordProperty("files_from_two_saves", fromTwoSaves);
}

}  // namespace
}  // namespace tarnview::rules
