/*
 * Checks how addresses are written as text and which interface addresses are reported, using byte
 * vectors built by hand, so no real interface is read. Small helpers make the 4 or 16 bytes and
 * wrap them as an interface that is up and not loopback. Single addresses go to ipText, whole
 * lists to reportedAddresses.
 */
#include "collectors/network/local_addresses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

using platform::InterfaceAddress;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<uint8_t> v4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return {a, b, c, d}; }

// Splits each group high byte first, so 0x2001 becomes 0x20, 0x01. A short list is not padded: the
// result has twice as many bytes as there are groups.
std::vector<uint8_t> v6(std::initializer_list<uint16_t> groups) {
  std::vector<uint8_t> bytes;
  for (uint16_t g : groups) {
    bytes.push_back(static_cast<uint8_t>(g >> 8));
    bytes.push_back(static_cast<uint8_t>(g & 0xff));
  }
  return bytes;
}

InterfaceAddress up(std::vector<uint8_t> ip) { return {std::move(ip), true, false}; }

TEST(IPText, CanonicalForms) {
  struct Case {
    std::vector<uint8_t> ip;
    std::string expected;
  };
  const Case cases[] = {
      {v4(10, 0, 0, 2), "10.0.0.2"},
      {v4(0, 0, 0, 0), "0.0.0.0"},
      {v6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 1}), "2001:db8::1"},
      {v6({0x2001, 0xdb8, 0, 1, 0, 0, 0, 1}), "2001:db8:0:1::1"},
      {v6({0x2001, 0xdb8, 0, 0, 1, 0, 0, 1}), "2001:db8::1:0:0:1"},
      {v6({0x2001, 0xdb8, 0xAB, 0xcdef, 1, 2, 0, 3}), "2001:db8:ab:cdef:1:2:0:3"},
      {v6({0xfd00, 0, 0, 0, 0, 0, 0, 0}), "fd00::"},
      {v6({0, 0, 0, 0, 0, 0, 0, 1}), "::1"},
      {v6({0, 0, 0, 0, 0, 0, 0, 0}), "::"},
      {v6({0, 0, 0, 0, 0, 0xffff, 0xc0a8, 0x0105}), "192.168.1.5"},
      {{1, 2, 3}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ipText(c.ip), c.expected);
}

TEST(ReportedAddresses, OnlyUsableAddressesOfUpNonLoopbackInterfaces) {
  const std::vector<InterfaceAddress> all = {
      up(v4(127, 0, 0, 1)),
      up(v4(169, 254, 3, 4)),
      up(v6({0, 0, 0, 0, 0, 0, 0, 1})),
      up(v6({0xfe80, 0, 0, 0, 1, 2, 3, 4})),
      up(v6({0xfebf, 0, 0, 0, 0, 0, 0, 1})),
      up(v6({0xff02, 0, 0, 0, 0, 0, 0, 1})),
      up(v6({0, 0, 0, 0, 0, 0, 0, 0})),
      up(v6({0, 0, 0, 0, 0, 0xffff, 0x7f00, 0x0001})),
      {v4(10, 9, 9, 9), false, false},
      {v4(10, 8, 8, 8), true, true},
      up(v6({0xfd00, 0, 0, 0, 0, 0, 0, 5})),
      up(v4(192, 168, 1, 5)),
      up(v6({0, 0, 0, 0, 0, 0xffff, 0x0a00, 0x0002})),
      up(v6({0xfec0, 0, 0, 0, 0, 0, 0, 1})),
  };
  EXPECT_THAT(reportedAddresses(all), ElementsAre("10.0.0.2", "192.168.1.5", "fd00::5", "fec0::1"));
}

TEST(ReportedAddresses, FirstEightInByteOrderDuplicatesKept) {
  std::vector<InterfaceAddress> all;
  for (uint8_t last = 12; last >= 1; --last) all.push_back(up(v4(10, 0, 0, last)));
  all.push_back(up(v4(10, 0, 0, 1)));
  EXPECT_THAT(reportedAddresses(all), ElementsAre("10.0.0.1", "10.0.0.1", "10.0.0.10", "10.0.0.11",
                                                  "10.0.0.12", "10.0.0.2", "10.0.0.3", "10.0.0.4"));
}

TEST(ReportedAddresses, LoopbackAndLinkLocalOnlyGiveNothing) {
  EXPECT_THAT(reportedAddresses({up(v4(127, 0, 0, 1)), up(v6({0xfe80, 0, 0, 0, 0, 0, 0, 9}))}),
              IsEmpty());
}

}  // namespace
}  // namespace tarnview::collectors
