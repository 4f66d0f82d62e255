/*
 * Checks the decoding of registry bytes with tables of named cases, each built by stored() so that
 * the byte order is the same on every target. Bytes appended after the code units give the odd
 * lengths that no UTF-16 text could produce.
 */
#include "platform/windows/registry_text.h"

#include <gtest/gtest.h>

namespace tarnview::platform {
namespace {

using namespace std::string_literals;

// The value's bytes as stored: each code unit little-endian, then `extra` bytes.
std::string stored(std::u16string_view units, std::string_view extra = "") {
  std::string bytes;
  for (const char16_t unit : units) {
    // The low byte goes first: U+0100 becomes 00 01.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes + std::string(extra);
}

TEST(RegistryText, TextEndsAtTheFirstNulOrTheData) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"terminated", stored(u"C:\\Program Files\\LM Studio\0"s), "C:\\Program Files\\LM Studio"},
      {"stored without a terminator", stored(u"abc"), "abc"},
      {"text after a NUL", stored(u"ab\0cd\0"s), "ab"},
      {"an odd byte after the terminator", stored(u"abc\0"s, "x"), "abc"},
      {"an odd byte instead of a terminator", stored(u"abc", "\0"s), "abc"},
      {"NUL bytes that are no NUL unit", stored(u"a\u0100"), "a\xC4\x80"},
      {"a lone odd byte", "x", ""},
      {"empty", "", ""},
      {"beyond the Basic Multilingual Plane", stored(u"caf\u00e9 \U0001F999\0"s),
       "caf\xC3\xA9 \xF0\x9F\xA6\x99"},
      {"a surrogate without its pair", stored(u"a\xD83D\0"s), "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(registryText(c.bytes), c.text) << c.name;
}

TEST(RegistryText, MultiStringsSplitAtEachNul) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> strings;
  };
  // One final NUL is dropped before splitting. So a, NUL, b, NUL, NUL, NUL loses its last unit and
  // splits into "a", "b" and an empty string, while a lone NUL leaves nothing to split.
  const Case cases[] = {
      {"terminated", stored(u"C:\\a\0\0D:\\b\0\0"s), {"C:\\a", "", "D:\\b"}},
      {"without the final terminator", stored(u"a\0b"s), {"a", "b"}},
      {"with only the last string's terminator", stored(u"a\0b\0"s), {"a", "b"}},
      {"an empty last string", stored(u"a\0b\0\0\0"s), {"a", "b", ""}},
      {"an odd last byte", stored(u"a\0b\0\0"s, "x"), {"a", "b"}},
      {"a lone terminator", stored(u"\0"s), {}},
      {"one empty string", stored(u"\0\0"s), {""}},
      {"empty", "", {}},
      {"NUL bytes that are no NUL unit", stored(u"a\u0100\0b"s), {"a\xC4\x80", "b"}},
  };
  // The case name is printed on a mismatch, as the loop gives the same source line for each case.
  for (const Case& c : cases) EXPECT_EQ(registryStrings(c.bytes), c.strings) << c.name;
}

}  // namespace
}  // namespace tarnview::platform
