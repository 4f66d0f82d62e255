/*
 * Checks that splitAt cuts at the given character alone, leaving carriage returns and spaces in
 * the pieces and keeping empty ones.
 */
#include "base/text/split.h"

#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

using Pieces = std::vector<std::string_view>;

TEST(SplitAt, CutsAtTheSeparatorOnly) {
  EXPECT_EQ(splitAt("a\r\nb\n\nc", '\n'), (Pieces{"a\r", "b", "", "c"}));
  EXPECT_EQ(splitAt("a\n", '\n'), (Pieces{"a", ""}));
  EXPECT_EQ(splitAt("", '\n'), (Pieces{""}));
  EXPECT_EQ(splitAt("1, b,,c", ','), (Pieces{"1", " b", "", "c"}));
}

}  // namespace
}  // namespace tarnview::base
