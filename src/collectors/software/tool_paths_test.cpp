/*
 * Checks that firstExisting respects list order and gives nullopt when nothing exists or the list
 * is empty.
 */
#include "collectors/software/tool_paths.h"

#include <gtest/gtest.h>

#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::collectors {
namespace {

TEST(FirstExisting, TakesTheFirstPathThatExists) {
  testsupport::TempDir dir;
  // "a" is never created, while "b" and "c" both exist, so only the order can decide for "b".
  ASSERT_TRUE(platform::writeFile(dir.path("b"), "", 0600));
  ASSERT_TRUE(platform::writeFile(dir.path("c"), "", 0600));
  EXPECT_EQ(firstExisting({dir.path("a"), dir.path("b"), dir.path("c")}), dir.path("b"));
  EXPECT_EQ(firstExisting({dir.path("a")}), std::nullopt);
  EXPECT_EQ(firstExisting({}), std::nullopt);
}

}  // namespace
}  // namespace tarnview::collectors
