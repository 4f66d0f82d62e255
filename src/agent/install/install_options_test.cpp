/*
 * Checks the parsed fields for given, missing and switched-off options.
 */
#include "agent/install/install_options.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tarnview::agent {
namespace {

TEST(InstallOptions, ParsesEveryOption) {
  std::ostringstream err;
  // One call mixes the accepted forms: one dash or two, and a value as the next argument or after
  // an equals sign.
  std::vector<std::string> args{"--token", "T0k", "-server=https://c.example",
                                "-group",  "lab", "--no-start"};
  std::expected<installOpts, int> options = parseInstallOpts(args, err);
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->Token, "T0k");
  EXPECT_EQ(options->Server, "https://c.example");
  EXPECT_EQ(options->Group, "lab");
  EXPECT_TRUE(options->NoStart);
  EXPECT_EQ(err.str(), "");
}

TEST(InstallOptions, EmptyByDefaultAndStopAtTheFirstNonOption) {
  std::ostringstream err;
  // Parsing ends at "now", so the --no-start behind it has no effect, yet the result is still a
  // success.
  std::vector<std::string> args{"--group", "lab", "now", "--no-start"};
  std::expected<installOpts, int> options = parseInstallOpts(args, err);
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->Token, "");
  EXPECT_EQ(options->Server, "");
  EXPECT_EQ(options->Group, "lab");
  EXPECT_FALSE(options->NoStart);
}

TEST(UninstallOpts, PurgeSwitch) {
  std::ostringstream err;
  // A switch may carry a value, so "--purge=0" names the option and still leaves it off.
  std::vector<std::string> none{}, purge{"-purge"}, off{"--purge=0"};
  EXPECT_FALSE(parseUninstallOpts(none, err)->Purge);
  EXPECT_TRUE(parseUninstallOpts(purge, err)->Purge);
  EXPECT_FALSE(parseUninstallOpts(off, err)->Purge);
}

}  // namespace
}  // namespace tarnview::agent
