/*
 * Feeds raw little-endian bytes to toUtf8 and compares the UTF-8, mostly for surrogates that are
 * paired, lone or cut off.
 */
#include "base/unicode/utf16.h"

#include <gtest/gtest.h>

namespace tarnview::base::utf16 {
namespace {

using namespace std::string_literals;

TEST(Utf16, LittleEndianUnitsBecomeUtf8) {
  struct Case {
    const char* name;
    std::string units;
    std::string text;
  };
  // The s suffix keeps embedded NULs, which a plain literal would end at. With two high surrogates
  // in a row only the first is replaced; the second still pairs with the low one.
  const Case cases[] = {
      {"ASCII", "a\0b\0"s, "ab"},
      {"two-byte and three-byte characters", "\xE9\0\xAC\x20"s, "\xC3\xA9\xE2\x82\xAC"},
      {"a surrogate pair", "\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
      {"a high surrogate at the end", "a\0\x3D\xD8"s, "a\xEF\xBF\xBD"},
      {"a high surrogate before a letter", "\x3D\xD8z\0"s, "\xEF\xBF\xBDz"},
      {"a low surrogate alone", "\x00\xDEz\0"s, "\xEF\xBF\xBDz"},
      {"two high surrogates, then a low one", "\x3D\xD8\x3D\xD8\x00\xDE"s,
       "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"NUL units kept", "a\0\0\0b\0"s, "a\0b"s},
      {"an odd last byte", "a\0b"s, "a"},
      {"a high surrogate and half its pair", "\x3D\xD8\x00"s, "\xEF\xBF\xBD"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(toUtf8(c.units), c.text) << c.name;
}

}  // namespace
}  // namespace tarnview::base::utf16
