/*
 * Validates textual IP addresses without producing their bytes. ipFamily looks for the first '.',
 * ':' or '%' and hands the whole text to the IPv4 or the IPv6 check. The IPv6 check strips the
 * zone, walks the groups and passes a dotted tail to the IPv4 check. The first broken rule met
 * ends the scan, and its message becomes the error.
 */
#include "base/ip/ip_address.h"

#include "base/text/hex_digit.h"

namespace tarnview::base {

namespace {

constexpr int kIPv6Groups = 8;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

Status checkIPv4(std::string_view s) {
  int fields = 0;
  std::size_t i = 0;
  while (true) {
    const std::size_t start = i;
    int value = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) {
      // Fails at the second digit after a leading 0, so "0" passes and "03" does not.
      if (i > start && s[start] == '0') return fail("IPv4 field has octet with leading zero");
      value = value * 10 + (s[i] - '0');
      // Tested after each digit, so value never gets past 2559 and a long run of digits cannot
      // overflow it.
      if (value > 255) return fail("IPv4 field has value >255");
    }
    if (i == start) return fail("IPv4 field must have at least one digit");
    ++fields;
    if (i == s.size()) break;
    if (s[i] != '.') return fail("unexpected character");
    if (fields == 4) return fail("IPv4 address too long");
    ++i;
  }
  if (fields < 4) return fail("IPv4 address too short");
  return {};
}

// Reads one group of hexadecimal digits starting at `i`; returns its end.
Result<std::size_t> skipHexGroup(std::string_view s, std::size_t i) {
  const std::size_t start = i;
  for (; i < s.size() && isHexDigit(s[i]); ++i) {
    if (i - start == 4) return fail("each colon-separated field must have at most four hex digits");
  }
  if (i == start) return fail("each colon-separated field must have at least one digit");
  return i;
}

Status checkIPv6Groups(std::string_view s) {
  int groups = 0;
  bool ellipsis = s.starts_with("::");
  std::size_t i = ellipsis ? 2 : 0;
  while (i < s.size() && groups < kIPv6Groups) {
    const std::size_t start = i;
    auto end = skipHexGroup(s, i);
    if (!end) return fail(end.error());
    i = *end;
    if (i < s.size() && s[i] == '.') {
      // Without "::" exactly six groups must come before the dotted tail, which stands for the
      // last two.
      if (!ellipsis && groups != kIPv6Groups - 2) {
        return fail("embedded IPv4 address must replace the final 2 fields of the address");
      }
      if (groups + 2 > kIPv6Groups) {
        return fail("too many hex fields to fit an embedded IPv4 at the end of the address");
      }
      // skipHexGroup has already run over the first decimal field, so the check starts again at
      // start and takes all the remaining text.
      if (auto ipv4 = checkIPv4(s.substr(start)); !ipv4) return ipv4;
      groups += 2;
      i = s.size();
      break;
    }
    ++groups;
    if (i == s.size()) break;
    if (s[i] != ':') return fail("unexpected character, want colon");
    if (++i == s.size()) return fail("colon must be followed by more characters");
    // A second colon right after the first is the "::"; in "1::" this leaves i at the end and the
    // loop stops.
    if (s[i] == ':') {
      if (ellipsis) return fail("multiple :: in address");
      ellipsis = true;
      ++i;
    }
  }
  // The loop also stops after eight groups: in "1:2:3:4:5:6:7:8:9" i then points at the 9.
  if (i != s.size()) return fail("trailing garbage after address");
  if (groups < kIPv6Groups && !ellipsis) return fail("address string too short");
  if (groups == kIPv6Groups && ellipsis) {
    return fail("the :: must expand to at least one field of zeros");
  }
  return {};
}

Status checkIPv6(std::string_view s) {
  if (const auto percent = s.find('%'); percent != std::string_view::npos) {
    if (percent + 1 == s.size()) return fail("zone must be a non-empty string");
    s = s.substr(0, percent);
  }
  return checkIPv6Groups(s);
}

}  // namespace

Result<IPFamily> ipFamily(std::string_view text) {
  // The first separator tells which form the text tries to be.
  for (const char c : text) {
    if (c == '.') {
      if (auto ok = checkIPv4(text); !ok) return fail(ok.error());
      return IPFamily::kV4;
    }
    if (c == ':') {
      if (auto ok = checkIPv6(text); !ok) return fail(ok.error());
      return IPFamily::kV6;
    }
    if (c == '%') return fail("missing IPv6 address");
  }
  return fail("unable to parse IP");
}

}  // namespace tarnview::base
