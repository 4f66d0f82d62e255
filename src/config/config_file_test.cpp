/*
 * Pins down how config.json is read and written. The decoding tests compare whole Config records,
 * so a field set by mistake fails them as surely as a missing one. The writing tests use a
 * temporary directory and compare the bytes on disk with the encoder's output, which has a test of
 * its own against literal text.
 */
#include "config/config_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/files/path.h"
#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::config {
namespace {

using tarnview::testsupport::TempDir;

// The input packs several rules together: the second spelling of the server URL wins over the
// first, the null after "lab" leaves the group alone, and the unknown nested member is skipped.
TEST(ConfigFile, DecodesEveryMemberLeniently) {
  const auto decoded = decodeConfigFile(R"({
    "Server_URL": "https://first", "server_url": "https://c.example/",
    "ENROLLMENT_TOKEN": "tok", "group": "lab", "group": null,
    "heartbeat_minutes": 7, "full_scan_minutes": 600,
    "exclude_paths": ["C:\\a", ""], "disable_file_scan": false,
    "proxy_url": "http://p:3128", "unknown": {"nested": [1, 2]}
  })");
  ASSERT_TRUE(decoded) << decoded.error().text();
  Config expected;
  expected.ServerURL = "https://c.example/";
  expected.EnrollmentToken = "tok";
  expected.Group = "lab";
  expected.HeartbeatMinutes = 7;
  expected.FullScanMinutes = 600;
  expected.ExcludePaths = {"C:\\a", ""};
  // A present false differs from an absent switch, and the comparison below tells them apart.
  expected.DisableFileScan = false;
  expected.ProxyURL = "http://p:3128";
  EXPECT_EQ(*decoded, expected);

  const auto empty = decodeConfigFile("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, Config{});
}

// The inputs are text for a number, a fraction, a number for a switch, text for a list, an array
// at the top and a cut-off object. The first also has a valid group, which does not save it.
TEST(ConfigFile, AValueOfTheWrongKindRejectsTheFile) {
  for (const char* text :
       {R"({"group": "lab", "heartbeat_minutes": "5"})", R"({"heartbeat_minutes": 5.5})",
        R"({"disable_file_scan": 1})", R"({"exclude_paths": "C:\\a"})", R"(["server_url"])", "{"}) {
    const auto decoded = decodeConfigFile(text);
    EXPECT_FALSE(decoded) << text;
    if (!decoded) {
      EXPECT_FALSE(decoded.error().text().empty()) << text;
    }
  }
  EXPECT_THAT(decodeConfigFile(R"({"heartbeat_minutes": "5"})").error().text(),
              ::testing::HasSubstr("heartbeat_minutes"));
}

TEST(ConfigFile, EncodesTheThreeMembersSortedAndIndented) {
  Config c;
  c.ServerURL = "https://c.example/?a=1&b=<2>";
  c.Group = "lab";
  // The minutes and the exclusion list are set only to show that they stay out of the output.
  c.HeartbeatMinutes = 10;
  c.ExcludePaths = {"C:\\x"};
  EXPECT_EQ(encodeConfigFile(c),
            "{\n"
            "  \"enrollment_token\": \"\",\n"
            "  \"group\": \"lab\",\n"
            "  \"server_url\": \"https://c.example/?a=1\\u0026b=\\u003c2\\u003e\"\n"
            "}");
}

TEST(ConfigFile, WriteCreatesDirectoriesAndReplacesTheWholeFile) {
  TempDir temp;
  const std::string path = platform::joinPath(temp.path(), "state", "sub", "config.json");
  Config c;
  c.ServerURL = "https://c.example";
  c.EnrollmentToken = "tok";
  c.Group = "lab";
  ASSERT_TRUE(WriteConfigFile(path, c));
  // Puts a member in the file that the encoder does not write, so the second write must replace
  // the content, not merge with it.
  ASSERT_TRUE(platform::writeFile(path, R"({"heartbeat_minutes": 10, "group": "old"})", 0600));

  ASSERT_TRUE(WriteConfigFile(path, c));
  EXPECT_EQ(platform::readFile(path).value_or("<unreadable>"), encodeConfigFile(c).value());
  // The temporary file must be gone once the write has succeeded.
  EXPECT_FALSE(platform::readFile(path + ".tmp"));
}

TEST(ConfigFile, WriteFailsWhenTheDirectoryCannotBeMade) {
  TempDir temp;
  // A regular file stands where a directory is needed, so the write fails at its first step.
  ASSERT_TRUE(platform::writeFile(temp.path("blocker"), "", 0600));
  const base::Status written =
      WriteConfigFile(platform::joinPath(temp.path(), "blocker", "config.json"), Config{});
  ASSERT_FALSE(written);
  EXPECT_THAT(written.error().text(), ::testing::StartsWith("mkdir "));
}

}  // namespace
}  // namespace tarnview::config
