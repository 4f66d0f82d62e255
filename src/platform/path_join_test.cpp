/*
 * Checks joinPath with the separator of the system the test is built for.
 */
#include "platform/path_join.h"

#include <gtest/gtest.h>

namespace tarnview::platform {
namespace {

TEST(PathJoin, OneSeparatorBetweenDirectoryAndName) {
  const std::string sep(1, kPathSeparator);
  EXPECT_EQ(joinPath("state", "rules.json"), "state" + sep + "rules.json");
  EXPECT_EQ(joinPath("state" + sep, "rules.json"), "state" + sep + "rules.json");
  // A trailing "/" is enough on Windows too, so no backslash is added.
  EXPECT_EQ(joinPath("state/", "rules.json"), "state/rules.json");
  EXPECT_EQ(joinPath("", "rules.json"), "rules.json");
}

}  // namespace
}  // namespace tarnview::platform
