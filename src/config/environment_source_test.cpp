/*
 * Tests how environment variables become a partial Config. Each case hands in its own map through
 * envOf, so the real process environment plays no part. The results are those before merging and
 * bounding, which is why out-of-range minutes and trailing slashes appear unchanged.
 */
#include "config/environment_source.h"

#include <gtest/gtest.h>

#include "testsupport/env_of.h"

namespace tarnview::config {
namespace {

using tarnview::testsupport::envOf;

// Empty texts, minutes that are not positive and an unrelated name must together give nullopt, not
// an empty record, or the loader would record the environment as a source.
TEST(EnvironmentSource, NothingSetOrOnlyEmptyOrUnusableValues) {
  EXPECT_EQ(configFromEnvironment(envOf({})), std::nullopt);
  EXPECT_EQ(configFromEnvironment(envOf({{"TARNVIEW_SERVER_URL", ""},
                                         {"TARNVIEW_EXCLUDE_PATHS", ""},
                                         {"TARNVIEW_DISABLE_FILE_SCAN", ""},
                                         {"TARNVIEW_HEARTBEAT_MINUTES", "-3"},
                                         {"TARNVIEW_FULL_SCAN_MINUTES", "0"},
                                         {"OTHER", "x"}})),
            std::nullopt);
}

TEST(EnvironmentSource, EveryVariable) {
  const auto c = configFromEnvironment(envOf({
      {"TARNVIEW_SERVER_URL", "https://env.example//"},
      {"TARNVIEW_ENROLLMENT_TOKEN", "tok"},
      {"TARNVIEW_GROUP", "lab"},
      {"TARNVIEW_HEARTBEAT_MINUTES", "+7"},
      {"TARNVIEW_FULL_SCAN_MINUTES", "20000"},
      {"TARNVIEW_EXCLUDE_PATHS", "C:\\a;;D:\\b;"},
      {"TARNVIEW_DISABLE_FILE_SCAN", "TRUE"},
      {"TARNVIEW_PROXY_URL", "http://p:3128"},
  }));
  ASSERT_TRUE(c);
  Config expected;
  // Both trailing slashes survive, as only the loader strips them.
  expected.ServerURL = "https://env.example//";
  expected.EnrollmentToken = "tok";
  expected.Group = "lab";
  expected.HeartbeatMinutes = 7;
  // Above the loader's limit of 10080, yet passed on as given.
  expected.FullScanMinutes = 20000;
  // Four pieces come from three separators: the doubled one and the final one each leave an empty
  // piece.
  expected.ExcludePaths = {"C:\\a", "", "D:\\b", ""};
  expected.DisableFileScan = true;
  expected.ProxyURL = "http://p:3128";
  EXPECT_EQ(*c, expected);
}

TEST(EnvironmentSource, MinutesParseAsPlainDecimalIntegers) {
  struct Case {
    const char* text;
    std::int64_t minutes;  // 0: not used
  };
  // The last two rows sit on either side of the largest 64-bit value: the first is kept, the
  // second overflows and is dropped. "007" is decimal, as a leading zero has no special meaning.
  const Case cases[] = {
      {"7", 7},
      {"+7", 7},
      {"007", 7},
      {"-3", 0},
      {"0", 0},
      {" 7", 0},
      {"7 ", 0},
      {"7m", 0},
      {"0x10", 0},
      {"1_000", 0},
      {"+-7", 0},
      {"++7", 0},
      {"+", 0},
      {"1e3", 0},
      {"9223372036854775807", 9223372036854775807},
      {"9223372036854775808", 0},
  };
  for (const Case& c : cases) {
    // Only one variable is set, so unusable minutes give nullopt, which the next line counts as 0.
    // "-3" does parse, but ends up there as well.
    const auto config = configFromEnvironment(envOf({{"TARNVIEW_HEARTBEAT_MINUTES", c.text}}));
    EXPECT_EQ(config ? config->HeartbeatMinutes : 0, c.minutes) << c.text;
  }
}

TEST(EnvironmentSource, FileScanSwitchIsTrueOnlyForOneOrTrue) {
  struct Case {
    const char* text;
    bool disabled;
  };
  // The text is neither trimmed nor read as a number, so " true" and "01" are false.
  const Case cases[] = {{"1", true},    {"true", true}, {"True", true},   {"tRUE", true},
                        {"yes", false}, {"0", false},   {"false", false}, {" true", false},
                        {"01", false},  {"on", false}};
  for (const Case& c : cases) {
    const auto config = configFromEnvironment(envOf({{"TARNVIEW_DISABLE_FILE_SCAN", c.text}}));
    // Holds for the false rows too, since a switch set to false still counts as something set.
    ASSERT_TRUE(config) << c.text;
    EXPECT_EQ(config->DisableFileScan, std::optional<bool>(c.disabled)) << c.text;
  }
}

}  // namespace
}  // namespace tarnview::config
