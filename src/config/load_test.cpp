/*
 * Tests the whole loading path, from files, policy and environment to the final record. Each test
 * gets a fresh fixture with an empty state directory and a policy of its own, writes the sources
 * it needs and calls load. Within one test those sources persist from one load to the next, so
 * later steps build on earlier ones. Source is checked often because it tells whether a record was
 * merged even when no value changed.
 */
#include "config/load.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/default_server.h"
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

// A state directory and a policy of the test's own.
class LoadTest : public ::testing::Test {
 protected:
  Locations locations() const { return {temp_.path(), policy_.location()}; }
  std::string configPath() const { return platform::joinPath(temp_.path(), "config.json"); }
  // A failed ASSERT_TRUE leaves only this helper, so the calling test carries on with its next
  // line.
  void writeConfig(const std::string& text) {
    ASSERT_TRUE(platform::writeFile(configPath(), text, 0600));
  }
  // Reads the file and the policy again on each call; without an argument no variable is set.
  LoadResult load(std::map<std::string, std::string> env = {}) {
    return loadFrom(locations(), envOf(std::move(env)));
  }

  TempDir temp_;
  ScratchPolicy policy_;
};

TEST_F(LoadTest, DefaultsWhenThereIsNothing) {
  const LoadResult loaded = load();
  EXPECT_FALSE(loaded.error);
  Config expected = Defaults();
  // Defaults names the machine's directories, which loading replaces with those of the given
  // location.
  expected.StateDir = temp_.path();
  expected.LogDir = platform::joinPath(temp_.path(), "logs");
  EXPECT_EQ(loaded.config, expected);
  EXPECT_EQ(loaded.config.Source, "defaults");
  EXPECT_EQ(loaded.config.HeartbeatMinutes, 5);
  EXPECT_EQ(loaded.config.FullScanMinutes, 360);
}

TEST_F(LoadTest, BlankOrEmptyFiles) {
  struct Case {
    const char* text;
    const char* source;
  };
  // The no-break space counts as white space, so the second file is blank too. "{}" does decode,
  // and merging it changes nothing but the label.
  const Case cases[] = {{"", "defaults"}, {" \r\n\t\u00a0", "defaults"}, {"{}", "config.json"}};
  for (const Case& c : cases) {
    writeConfig(c.text);
    const LoadResult loaded = load();
    EXPECT_FALSE(loaded.error) << c.text;
    Config expected = Defaults();
    expected.StateDir = temp_.path();
    expected.LogDir = platform::joinPath(temp_.path(), "logs");
    expected.Source = c.source;
    EXPECT_EQ(loaded.config, expected) << c.text;
  }
}

TEST_F(LoadTest, MinutesAreBounded) {
  struct Case {
    const char* file;
    const char* heartbeatEnv;
    std::int64_t heartbeat, fullScan;
  };
  // Zero and negative minutes are dropped by the merge, not raised to 1, so the default of 5
  // stays. A heartbeat of 2000 comes down to 1440 and then lifts the default full scan of 360 to
  // 1440. In the last two rows "-3" leaves the file's 30 in place, while "+7" replaces it.
  const Case cases[] = {
      {R"({"heartbeat_minutes": 0})", "", 5, 360},
      {R"({"heartbeat_minutes": -2})", "", 5, 360},
      {R"({"heartbeat_minutes": 2000})", "", 1440, 1440},
      {R"({"full_scan_minutes": 2})", "", 5, 5},
      {R"({"full_scan_minutes": 99999})", "", 5, 10080},
      {R"({"heartbeat_minutes": 30, "full_scan_minutes": 10})", "", 30, 30},
      {R"({"heartbeat_minutes": 30})", "-3", 30, 360},
      {R"({"heartbeat_minutes": 30})", "+7", 7, 360},
  };
  for (const Case& c : cases) {
    writeConfig(c.file);
    // Most rows pass an empty variable, which counts as unset.
    const LoadResult loaded = load({{"TARNVIEW_HEARTBEAT_MINUTES", c.heartbeatEnv}});
    EXPECT_EQ(loaded.config.HeartbeatMinutes, c.heartbeat) << c.file << " " << c.heartbeatEnv;
    EXPECT_EQ(loaded.config.FullScanMinutes, c.fullScan) << c.file << " " << c.heartbeatEnv;
  }
}

// The proxy is set by all three sources, the group by two and the server URL by the file alone, so
// each level of precedence shows in the result.
TEST_F(LoadTest, LaterSourcesOverrideFieldByField) {
  writeConfig(R"({"server_url": "https://file.example", "enrollment_token": "file-token",
                  "group": "file", "proxy_url": "http://file:1", "exclude_paths": ["F"]})");
  policy_.setText("Group", "policy");
  policy_.setText("ProxyURL", "http://policy:2");
  policy_.setTexts("ExcludePaths", {"P1", "P2"});
  const LoadResult loaded = load({{"TARNVIEW_PROXY_URL", "http://env:3"}});
  EXPECT_FALSE(loaded.error);
  const Config& c = loaded.config;
  EXPECT_EQ(c.ServerURL, "https://file.example");
  EXPECT_EQ(c.EnrollmentToken, "file-token");
  EXPECT_EQ(c.Group, "policy");
  // The policy's list replaces the file's "F" as a whole; the two are not joined.
  EXPECT_EQ(c.ExcludePaths, (std::vector<std::string>{"P1", "P2"}));
  EXPECT_EQ(c.ProxyURL, "http://env:3");
  EXPECT_EQ(c.Source, "environment");
}

TEST_F(LoadTest, FileScanSwitchFromEachSource) {
  writeConfig(R"({"disable_file_scan": false})");
  LoadResult loaded = load();
  EXPECT_EQ(loaded.config.DisableFileScan, std::optional<bool>(false));
  EXPECT_EQ(loaded.config.Source, "config.json");

  // The file now says true, so a false below can only come from a stronger source.
  writeConfig(R"({"disable_file_scan": true})");
  policy_.setInteger("DisableFileScan", 0);
  loaded = load();
  EXPECT_EQ(loaded.config.DisableFileScan, std::optional<bool>(false));
  EXPECT_EQ(loaded.config.Source, policySourceName());

  // An integer other than 0 or 1 still counts as a value found, and it reads as false: the file's
  // true does not come through.
  policy_.setInteger("DisableFileScan", 7);
  loaded = load();
  EXPECT_EQ(loaded.config.DisableFileScan, std::optional<bool>(false));
  EXPECT_EQ(loaded.config.Source, policySourceName());

  // The switch was already false, so only the change of Source shows that "yes" was merged as a
  // present false.
  loaded = load({{"TARNVIEW_DISABLE_FILE_SCAN", "yes"}});
  EXPECT_EQ(loaded.config.DisableFileScan, std::optional<bool>(false));
  EXPECT_EQ(loaded.config.Source, "environment");
}

TEST_F(LoadTest, APolicyWithoutFoundValuesIsNotMerged) {
  writeConfig(R"({"group": "file"})");
  // An empty text does not count as a value found. Merging the policy anyway would leave the URL
  // as it is but change Source.
  policy_.setText("ServerURL", "");
  const LoadResult loaded = load();
  EXPECT_EQ(loaded.config.Source, "config.json");
  EXPECT_EQ(loaded.config.ServerURL, defaultServerURL);
}

// The pieces must come through merging unchanged, empty ones included.
TEST_F(LoadTest, EnvironmentExcludePathsKeepEmptyPieces) {
  const LoadResult loaded = load({{"TARNVIEW_EXCLUDE_PATHS", "C:\\a;;D:\\b;"}});
  EXPECT_EQ(loaded.config.ExcludePaths, (std::vector<std::string>{"C:\\a", "", "D:\\b", ""}));
  EXPECT_EQ(loaded.config.Source, "environment");
}

TEST_F(LoadTest, TrailingSlashesLeaveTheServerURL) {
  writeConfig(R"({"server_url": "https://file.example//"})");
  EXPECT_EQ(load().config.ServerURL, "https://file.example");
  // The file stays in place, so this also shows that slashes are stripped from the URL that wins,
  // whichever source it came from.
  policy_.setText("ServerURL", "https://policy.example/");
  EXPECT_EQ(load().config.ServerURL, "https://policy.example");
  // Only the slashes at the end go; the one before "x" stays.
  EXPECT_EQ(load({{"TARNVIEW_SERVER_URL", "https://env.example/x///"}}).config.ServerURL,
            "https://env.example/x");
}

TEST_F(LoadTest, AnUndecodableFileIsIgnoredWholeAndReported) {
  // The group is valid and stands before the faulty member, so it would slip through if decoded
  // fields were kept.
  writeConfig(R"({"group": "file", "heartbeat_minutes": "10"})");
  policy_.setText("ProxyURL", "http://policy:2");
  // Policy and environment each set a field, to show that loading goes on after the file has
  // failed.
  const LoadResult loaded = load({{"TARNVIEW_FULL_SCAN_MINUTES", "600"}});
  ASSERT_TRUE(loaded.error);
  EXPECT_THAT(loaded.error->text(), ::testing::StartsWith(configPath() + ": "));
  EXPECT_THAT(loaded.error->text(), ::testing::HasSubstr("heartbeat_minutes"));
  // Back to the defaults, as neither of the file's members was merged.
  EXPECT_EQ(loaded.config.Group, "default");
  EXPECT_EQ(loaded.config.HeartbeatMinutes, 5);
  EXPECT_EQ(loaded.config.ProxyURL, "http://policy:2");
  EXPECT_EQ(loaded.config.FullScanMinutes, 600);
  // The reported error does not affect the label, which names the last source merged.
  EXPECT_EQ(loaded.config.Source, "environment");
}

}  // namespace
}  // namespace tarnview::config
