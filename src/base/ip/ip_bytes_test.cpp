/*
 * Checks the byte form of addresses and the loopback and network tests built on it, including that
 * different spellings of one address give equal bytes.
 */
#include "base/ip/ip_bytes.h"

#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

TEST(IpBytes, ParsesBothFamiliesIntoOneForm) {
  EXPECT_EQ(parseIP("10.1.2.3"), parseIP("::ffff:10.1.2.3"));
  EXPECT_EQ(parseIP("fe80::1:2"), parseIP("fe80:0:0:0:0:0:1:2"));
  const std::optional<IPBytes> mixed = parseIP("1:2:3:4:5:6:7.8.9.10");
  ASSERT_TRUE(mixed);
  // Six hexadecimal groups fill bytes 0 to 11, so the dotted tail starts at byte 12.
  EXPECT_EQ((*mixed)[11], 6);
  EXPECT_EQ((*mixed)[12], 7);
  EXPECT_EQ((*mixed)[15], 10);
  // "fe80::1%eth0" is here for its zone, which ipFamily alone would accept.
  for (const char* bad : {"", "1.2.3", "01.2.3.4", "example.com", "fe80::1%eth0", "1:::2"}) {
    EXPECT_FALSE(parseIP(bad)) << bad;
  }
}

TEST(IpBytes, LoopbackIsAllOf127AndOnlyOneIPv6Address) {
  EXPECT_TRUE(isLoopback(*parseIP("127.0.0.1")));
  EXPECT_TRUE(isLoopback(*parseIP("127.255.0.9")));
  EXPECT_TRUE(isLoopback(*parseIP("::1")));
  EXPECT_FALSE(isLoopback(*parseIP("128.0.0.1")));
  EXPECT_FALSE(isLoopback(*parseIP("::2")));
}

TEST(IpBytes, NetworksContainTheirPrefixOnly) {
  struct Case {
    const char* network;
    const char* address;
    bool contained;
  };
  const Case cases[] = {
      {"10.0.0.0/8", "10.200.1.1", true},
      {"10.0.0.0/8", "11.0.0.1", false},
      {"192.168.1.7/24", "192.168.1.200", true},
      {"192.168.1.0/24", "192.168.2.1", false},
      {"0.0.0.0/0", "8.8.8.8", true},
      {"0.0.0.0/0", "::2", false},
      {"fd00::/8", "fdab::1", true},
      {"fd00::/8", "fe00::1", false},
  };
  for (const Case& c : cases) {
    const std::optional<IPNetwork> net = IPNetwork::parse(c.network);
    ASSERT_TRUE(net) << c.network;
    EXPECT_EQ(net->contains(*parseIP(c.address)), c.contained) << c.network << " " << c.address;
  }
  for (const char* bad :
       {"10.0.0.0", "10.0.0.0/33", "10.0.0.0/", "fd00::/129", "x/8", "1.2.3.4/08"}) {
    EXPECT_FALSE(IPNetwork::parse(bad)) << bad;
  }
}

}  // namespace
}  // namespace tarnview::base
