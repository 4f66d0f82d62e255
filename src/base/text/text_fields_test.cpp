/*
 * Checks splitFields on ASCII and multi-byte white space, on blank text and on a non-ASCII word.
 */
#include "base/text/text_fields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SplitFields, SplitsAtRunsOfAnyWhiteSpace) {
  EXPECT_THAT(splitFields("  TCP    0.0.0.0:135 \t LISTENING\r"),
              ElementsAre("TCP", "0.0.0.0:135", "LISTENING"));
  // The literal is broken up because a hex escape would take the following b or c as another
  // digit.
  EXPECT_THAT(splitFields("a\xc2\xa0"
                          "b\xe3\x80\x80"
                          "c"),
              ElementsAre("a", "b", "c"));
  EXPECT_THAT(splitFields(" \t\n"), IsEmpty());
  EXPECT_THAT(splitFields("caf\xc3\xa9"), ElementsAre("caf\xc3\xa9"));
}

}  // namespace
}  // namespace tarnview::base
