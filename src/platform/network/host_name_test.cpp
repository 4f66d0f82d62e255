/*
 * Checks against the running machine that a name is found and is not empty.
 */
#include "platform/network/host_name.h"

#include <gtest/gtest.h>

namespace tarnview::platform {
namespace {

TEST(HostName, IsAPlainNonEmptyName) {
  const auto name = hostName();
  ASSERT_TRUE(name) << name.error().text();
  EXPECT_FALSE(name->empty());
  // A NUL inside the string would mean that its length took in the terminator or padding.
  EXPECT_EQ(name->find('\0'), std::string::npos) << *name;
}

}  // namespace
}  // namespace tarnview::platform
