/*
 * Checks that sanitize replaces byte by byte and that append and decode undo each other.
 */
#include "base/unicode/utf8.h"

#include <gtest/gtest.h>

namespace tarnview::base::utf8 {
namespace {

TEST(Utf8, SanitizeReplacesEachInvalidByte) {
  struct Case {
    std::string in, out;
  };
  // In the overlong case C0 is rejected, then AF is a continuation byte without a lead, hence two
  // replacements.
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFFz", "a\xEF\xBF\xBDz"},
      {"\xC3", "\xEF\xBF\xBD"},                               // truncated
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},               // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(sanitize(c.in), c.out) << c.in;
}

TEST(Utf8, DecodeAndAppendRoundTrip) {
  // One rune for each encoded width, from one byte to four.
  for (char32_t r : {U'a', U'\u00E9', U'\u2028', U'\U0001F600'}) {
    std::string s;
    append(s, r);
    const Rune got = decode(s, 0);
    EXPECT_EQ(got.value, r);
    EXPECT_EQ(got.width, s.size());
  }
}

}  // namespace
}  // namespace tarnview::base::utf8
