/*
 * Checks the edges of the allowance: a chunk that crosses it, one that fits it exactly, and an
 * allowance of zero.
 */
#include "platform/processes/limited_writer.h"

#include <gtest/gtest.h>

namespace tarnview::platform {
namespace {

TEST(LimitedWriter, KeepsBytesUpToTheAllowanceAcrossChunks) {
  LimitedWriter writer(5);
  writer.write("abc");
  EXPECT_FALSE(writer.dropped());
  writer.write("defg");  // crosses the limit: "de" kept
  EXPECT_TRUE(writer.dropped());
  writer.write("hij");
  writer.write("");
  EXPECT_EQ(writer.bytes(), "abcde");

  LimitedWriter exact(3);
  exact.write("abc");
  // An empty chunk at a used-up allowance loses no bytes, so it does not count as dropped.
  exact.write("");
  EXPECT_FALSE(exact.dropped());

  LimitedWriter none(0);
  none.write("abc");
  EXPECT_EQ(none.bytes(), "");
  EXPECT_TRUE(none.dropped());
}

}  // namespace
}  // namespace tarnview::platform
