/*
 * Follows the token from the policy into config.json and checks its removal from both, using a
 * temporary state directory and a scratch policy. Most tests set up one or both places, stash or
 * clear at those locations, then compare the file's exact text and ask the policy whether it still
 * has the token.
 */
#include "config/token_handoff.h"

#include <gtest/gtest.h>

#include "config/config_file.h"
#include "config/default_server.h"
#include "config/load.h"
#include "config/policy.h"
#include "platform/files/path.h"
#include "platform/files/whole_file.h"
#include "testsupport/env_of.h"
#include "testsupport/scratch_policy.h"
#include "testsupport/temp_dir.h"

namespace tarnview::config {
namespace {

using tarnview::testsupport::envOf;
using tarnview::testsupport::TempDir;
using testsupport::ScratchPolicy;

class TokenHandoffTest : public ::testing::Test {
 protected:
  Locations locations() const { return {temp_.path(), policy_.location()}; }
  std::string configPath() const { return platform::joinPath(temp_.path(), "config.json"); }
  void writeConfig(const std::string& text) {
    ASSERT_TRUE(platform::writeFile(configPath(), text, 0600));
  }
  std::string readConfig() const { return platform::readFile(configPath()).value_or("<none>"); }
  LoadResult load(std::map<std::string, std::string> env = {}) const {
    return loadFrom(locations(), envOf(std::move(env)));
  }

  TempDir temp_;
  ScratchPolicy policy_;
};

TEST_F(TokenHandoffTest, APolicyTokenMovesIntoTheStateDirectory) {
  // With Group beside the token, the policy still holds a value after the move and remains the
  // Source. With the token alone it is left without values, so the reload names config.json.
  for (const bool otherPolicyValues : {true, false}) {
    TempDir temp;
    ScratchPolicy policy;
    const Locations where{temp.path(), policy.location()};
    policy.setText("EnrollmentToken", "policy-token");
    if (otherPolicyValues) policy.setText("Group", "lab");
    const Config loaded = loadFrom(where, envOf({})).config;
    ASSERT_EQ(loaded.Source, policySourceName());

    stashPolicyTokenAt(loaded, where);
    const std::string path = platform::joinPath(temp.path(), "config.json");
    EXPECT_EQ(platform::readFile(path).value_or("<unreadable>"), encodeConfigFile(loaded).value());
    EXPECT_FALSE(policy.has("EnrollmentToken"));

    // The policy has lost its token by now, so this load can find it only in the file.
    const Config reloaded = loadFrom(where, envOf({})).config;
    EXPECT_EQ(reloaded.EnrollmentToken, "policy-token");
    EXPECT_EQ(reloaded.Source, otherPolicyValues ? policySourceName() : "config.json");
  }
}

TEST_F(TokenHandoffTest, OnlyATokenFromThePolicyAsLastSourceMoves) {
  policy_.setText("EnrollmentToken", "policy-token");
  // The token still comes from the policy, but the environment is merged later and becomes the
  // Source, so nothing may move.
  const Config fromEnv = load({{"TARNVIEW_GROUP", "env"}}).config;
  ASSERT_EQ(fromEnv.Source, "environment");
  stashPolicyTokenAt(fromEnv, locations());
  EXPECT_EQ(readConfig(), "<none>");
  EXPECT_TRUE(policy_.has("EnrollmentToken"));

  // Source is the policy again here, which leaves the empty token as the only reason not to write.
  Config noToken = load().config;
  noToken.EnrollmentToken.clear();
  stashPolicyTokenAt(noToken, locations());
  EXPECT_EQ(readConfig(), "<none>");
}

TEST_F(TokenHandoffTest, StashingRewritesTheWholeFile) {
  // Stashing doesn't edit this text but writes the merged configuration in its place: group
  // survives, the default server_url is added and heartbeat_minutes is absent from the result.
  writeConfig(R"({"heartbeat_minutes": 10, "group": "file"})");
  policy_.setText("EnrollmentToken", "policy-token");
  stashPolicyTokenAt(load().config, locations());
  EXPECT_EQ(readConfig(),
            "{\n"
            "  \"enrollment_token\": \"policy-token\",\n"
            "  \"group\": \"file\",\n"
            "  \"server_url\": \"" +
                std::string(defaultServerURL) + "\"\n}");
}

TEST_F(TokenHandoffTest, ThePolicyKeepsItsTokenWhenTheFileCannotBeWritten) {
  ASSERT_TRUE(platform::writeFile(temp_.path("blocker"), "", 0600));
  policy_.setText("EnrollmentToken", "policy-token");
  // "blocker" is a file, so the state directory beneath it can't be created and the write of
  // config.json has to fail.
  const Locations blocked{platform::joinPath(temp_.path(), "blocker", "state"), policy_.location()};
  stashPolicyTokenAt(loadFrom(blocked, envOf({})).config, blocked);
  EXPECT_TRUE(policy_.has("EnrollmentToken"));
}

TEST_F(TokenHandoffTest, ClearingKeepsTheOtherMembersSorted) {
  // The token's member occurs twice, the second time as null, and both must go. The others come
  // out indented and sorted by name.
  writeConfig(R"({"server_url": "https://c.example", "heartbeat_minutes": 10,
                  "enrollment_token": "tok", "group": "lab", "enrollment_token": null})");
  policy_.setText("EnrollmentToken", "policy-token");
  policy_.setText("Group", "lab");
  clearEnrollmentTokenAt(locations());
  EXPECT_EQ(readConfig(),
            "{\n"
            "  \"group\": \"lab\",\n"
            "  \"heartbeat_minutes\": 10,\n"
            "  \"server_url\": \"https://c.example\"\n"
            "}");
  EXPECT_FALSE(policy_.has("EnrollmentToken"));
  EXPECT_TRUE(policy_.has("Group"));
}

TEST_F(TokenHandoffTest, ClearingLeavesOtherSpellingsAndUnreadableFilesAlone) {
  // Loading accepts this spelling as the token, but clearing matches the exact name only, so the
  // file must stay as it is.
  const std::string otherCase = R"({"Enrollment_Token": "tok"})";
  writeConfig(otherCase);
  ASSERT_EQ(load().config.EnrollmentToken, "tok");
  clearEnrollmentTokenAt(locations());
  EXPECT_EQ(readConfig(), otherCase);

  // The first text is broken off after the colon and the second is an array, so neither decodes as
  // an object.
  for (const std::string text : {R"({"enrollment_token": )", R"(["enrollment_token"])"}) {
    writeConfig(text);
    clearEnrollmentTokenAt(locations());
    EXPECT_EQ(readConfig(), text);
  }
}

TEST_F(TokenHandoffTest, ClearingWithoutAFileStillClearsThePolicy) {
  policy_.setText("EnrollmentToken", "policy-token");
  // A missing config.json must neither keep the policy from being cleared nor be created on the
  // way.
  clearEnrollmentTokenAt(locations());
  EXPECT_FALSE(policy_.has("EnrollmentToken"));
  EXPECT_EQ(readConfig(), "<none>");
}

}  // namespace
}  // namespace tarnview::config
