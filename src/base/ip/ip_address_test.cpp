/*
 * Drives ipFamily with a table of addresses that must be accepted with their family and a table of
 * texts that must fail. Error texts are compared in full, so rewording a message in the checks
 * breaks these tests.
 */
#include "base/ip/ip_address.h"

#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

TEST(IpAddress, RecognisesBothFamilies) {
  struct Case {
    std::string in;
    IPFamily family;
  };
  // Covers "::" alone, at the start and at the end, a zone, and a dotted tail with and without
  // "::".
  const Case cases[] = {
      {"127.0.0.1", IPFamily::kV4},
      {"255.255.255.255", IPFamily::kV4},
      {"::", IPFamily::kV6},
      {"::1", IPFamily::kV6},
      {"1::", IPFamily::kV6},
      {"fe80::1%eth0", IPFamily::kV6},
      {"1:2:3:4:5:6:7:8", IPFamily::kV6},
      {"::ffff:10.0.0.1", IPFamily::kV6},
      {"1:2:3:4:5:6:1.2.3.4", IPFamily::kV6},
      {"ABCD:ef01::", IPFamily::kV6},
  };
  for (const Case& c : cases) {
    const auto got = ipFamily(c.in);
    // Stops before *got is read, which would be undefined for a result that holds an error.
    ASSERT_TRUE(got.has_value()) << c.in << ": " << got.error().text();
    EXPECT_EQ(*got, c.family) << c.in;
  }
}

TEST(IpAddress, RejectsMalformedAddresses) {
  struct Case {
    std::string in, error;
  };
  // The expected text also pins which rule reports first: "1:2:3:4:5:6:7:8::" consumes its "::"
  // after the eighth group, so nothing is left over as trailing garbage and the complaint is about
  // the "::" itself.
  const Case cases[] = {
      {"", "unable to parse IP"},
      {"localhost", "unable to parse IP"},
      {"%eth0", "missing IPv6 address"},
      {"1.2.3", "IPv4 address too short"},
      {"1.2.3.4.5", "IPv4 address too long"},
      {"1.2.3.256", "IPv4 field has value >255"},
      {"1.2.03.4", "IPv4 field has octet with leading zero"},
      {"1..3.4", "IPv4 field must have at least one digit"},
      {"1.2.3.4%eth0", "unexpected character"},
      {"fe80::1%", "zone must be a non-empty string"},
      {"1:2:3:4:5:6:7", "address string too short"},
      {"1:2:3:4:5:6:7:8:9", "trailing garbage after address"},
      {"1:2:3:4:5:6:7:8::", "the :: must expand to at least one field of zeros"},
      {"1::2::3", "multiple :: in address"},
      {"12345::", "each colon-separated field must have at most four hex digits"},
      {":1::", "each colon-separated field must have at least one digit"},
      {"1:", "colon must be followed by more characters"},
      {"1:g::", "each colon-separated field must have at least one digit"},
      {"1:2::3;", "unexpected character, want colon"},
      {"1:2:1.2.3.4", "embedded IPv4 address must replace the final 2 fields of the address"},
      {"1:2:3:4:5:6:7::1.2.3.4",
       "too many hex fields to fit an embedded IPv4 at the end of the address"},
      {"::1.2.3", "IPv4 address too short"},
  };
  for (const Case& c : cases) {
    const auto got = ipFamily(c.in);
    ASSERT_FALSE(got.has_value()) << c.in;
    EXPECT_EQ(got.error().text(), c.error) << c.in;
  }
}

}  // namespace
}  // namespace tarnview::base
