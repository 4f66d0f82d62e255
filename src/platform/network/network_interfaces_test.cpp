#include "platform/network/network_interfaces.h"

#include <gtest/gtest.h>

namespace tarnview::platform {
namespace {

TEST(NetworkInterfaces, LoopbackAddressIsOnAnUpLoopbackInterface) {
  const auto addresses = interfaceAddresses();
  ASSERT_TRUE(addresses) << addresses.error().text();
  const std::vector<uint8_t> loopback = {127, 0, 0, 1};
  int found = 0;
  for (const InterfaceAddress& address : *addresses) {
    // Addresses are raw bytes, so IPv4 has 4 and IPv6 has 16.
    EXPECT_TRUE(address.ip.size() == 4 || address.ip.size() == 16);
    if (address.ip != loopback) continue;
    ++found;
    EXPECT_TRUE(address.interfaceLoopback);
    EXPECT_TRUE(address.interfaceUp);
  }
  EXPECT_EQ(found, 1);
}

}  // namespace
}  // namespace tarnview::platform
