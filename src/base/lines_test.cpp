/*
 * Checks that only line feeds cut, that carriage returns stay, and that empty lines are kept, even
 * at the end.
 */
#include "base/lines.h"

#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

using Lines = std::vector<std::string_view>;

TEST(SplitLines, CutsAtLineFeedsOnly) {
  EXPECT_EQ(splitLines("a\r\nb\n\nc"), (Lines{"a\r", "b", "", "c"}));
  EXPECT_EQ(splitLines("a\n"), (Lines{"a", ""}));
  EXPECT_EQ(splitLines(""), (Lines{""}));
}

}  // namespace
}  // namespace tarnview::base
