/*
 * Covers both halves of an install's configuration. The first test feeds options and an earlier
 * configuration straight to the merge, without a file; the second writes texts to a real file in a
 * temporary directory and reads them back.
 */
#include "agent/install/install_config.h"

#include <gtest/gtest.h>

#include "config/default_server.h"
#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::agent {
namespace {

// The group differs from the fallback "default", so a kept group cannot be mistaken for a
// defaulted one.
config::Config enrolled() {
  config::Config cfg;
  cfg.ServerURL = "https://console.example.com";
  cfg.EnrollmentToken = "tok-1";
  cfg.Group = "finance";
  return cfg;
}

// Only what the command line gives changes; a device never moves to another console unasked.
TEST(InstallConfig, ValuesNotGivenKeepWhatTheFileHolds) {
  struct Case {
    installOpts options;
    std::optional<config::Config> existing;
    std::string server, token, group;
  };
  // Options left out of a row stay empty, which the merge takes as not given. The last two rows
  // reach the defaults by different ways, one with no file and one with a file whose values are
  // empty.
  const Case cases[] = {
      {{.Group = "lab"}, enrolled(), "https://console.example.com", "tok-1", "lab"},
      {{.Server = "https://other.example.com"},
       enrolled(),
       "https://other.example.com",
       "tok-1",
       "finance"},
      {{.Token = "tok-2", .Server = "https://a", .Group = "g"},
       enrolled(),
       "https://a",
       "tok-2",
       "g"},
      {{.Group = "lab"}, std::nullopt, std::string(config::defaultServerURL), "", "lab"},
      {{.Token = "tok-3"},
       config::Config(),
       std::string(config::defaultServerURL),
       "tok-3",
       "default"},
  };
  for (const Case& c : cases) {
    const config::Config cfg = installedConfiguration(c.options, c.existing);
    EXPECT_EQ(cfg.ServerURL, c.server);
    EXPECT_EQ(cfg.EnrollmentToken, c.token);
    EXPECT_EQ(cfg.Group, c.group);
  }
}

TEST(InstallConfig, AFileThatIsMissingEmptyOrBrokenHoldsNothing) {
  testsupport::TempDir dir;
  const std::string path = dir.path("config.json");
  EXPECT_EQ(existingConfiguration(path), std::nullopt);
  // The first two texts are blank once trimmed; the others have content but do not decode,
  // {"group": 7} being valid JSON with a number where a text belongs.
  for (const char* text : {"", "  \n", "{\"group\": 7}", "not json"}) {
    ASSERT_TRUE(platform::writeFile(path, text, 0600));
    EXPECT_EQ(existingConfiguration(path), std::nullopt) << text;
  }
  // A good file at the same path shows that the empty answers above came from the content and not
  // from the path.
  ASSERT_TRUE(platform::writeFile(
      path, R"({"server_url": "https://console.example.com", "group": "finance"})", 0600));
  const std::optional<config::Config> held = existingConfiguration(path);
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(held->ServerURL, "https://console.example.com");
  EXPECT_EQ(held->Group, "finance");
}

}  // namespace
}  // namespace tarnview::agent
