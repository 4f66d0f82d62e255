/*
 * Checks that one allowance spans all writes: of 5, "abc" leaves 2 for the next chunk, and a
 * writer given 0 keeps nothing.
 */
#include "platform/limited_writer.h"

#include <gtest/gtest.h>

namespace tarnview::platform {
namespace {

TEST(LimitedWriter, KeepsBytesUpToTheAllowanceAcrossChunks) {
  LimitedWriter writer(5);
  writer.write("abc");
  writer.write("defg");  // crosses the limit: "de" kept
  writer.write("hij");
  writer.write("");
  EXPECT_EQ(writer.bytes(), "abcde");

  LimitedWriter none(0);
  none.write("abc");
  EXPECT_EQ(none.bytes(), "");
}

}  // namespace
}  // namespace tarnview::platform
