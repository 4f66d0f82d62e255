/*
 * Checks that added context joins the texts while the cause stays reachable, and that a typed
 * payload is found through the chain.
 */
#include "base/error.h"

#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

struct StatusPayload {
  int status;
};

TEST(Error, WrapJoinsContextAndKeepsCause) {
  Error inner("unexpected end of input");
  Error outer = Error::wrap("rule pack invalid", inner);
  EXPECT_EQ(outer.text(), "rule pack invalid: unexpected end of input");
  ASSERT_NE(outer.cause(), nullptr);
  EXPECT_EQ(outer.cause()->text(), "unexpected end of input");
}

TEST(Error, PayloadIsFoundAnywhereInTheChain) {
  Error http = Error("server returned 401").withPayload(StatusPayload{401});
  // The payload sits two causes below chain, so find has to walk past two errors that carry none.
  Error chain = Error::wrap("enroll", Error::wrap("post", http));
  const StatusPayload* found = chain.find<StatusPayload>();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->status, 401);
  EXPECT_EQ(Error("plain").find<StatusPayload>(), nullptr);
  EXPECT_EQ(chain.find<int>(), nullptr);
}

}  // namespace
}  // namespace tarnview::base
