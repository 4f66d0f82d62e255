/*
 * Checks the rune lookups and the text operations built on them with tables of inputs and expected
 * results. The cases favour places where the operations disagree with each other or with
 * intuition: runes whose case partner has another UTF-8 width, mappings that exist for lowercasing
 * but not for folding, and invalid bytes. Failure messages print runes as hexadecimal numbers.
 */
#include "base/unicode/unicode.h"

#include <gtest/gtest.h>

namespace tarnview::base::unicode {
namespace {

TEST(Unicode, ToLowerRune) {
  struct Case {
    char32_t in, out;
  };
  const Case cases[] = {
      {U'A', U'a'},
      {U'z', U'z'},
      {U'7', U'7'},
      {U'\u00C9', U'\u00E9'},  // É
      {U'\u03A3', U'\u03C3'},  // Σ
      {U'\u03C2', U'\u03C2'},  // final ς has no lowercase of its own
      {U'\u0130', U'i'},       // İ
      {U'\u212A', U'k'},       // Kelvin sign
      {U'\u0416', U'\u0436'},  // Ж
      {U'\u0100', U'\u0101'},
      {U'\u0101', U'\u0101'},          // alternating upper/lower run
      {U'\u01C5', U'\u01C6'},          // titlecase ǅ
      {U'\U00010400', U'\U00010428'},  // Deseret
      {0x110000, 0x110000},
  };
  // The cast is needed because C++20 deletes the output of a char32_t to a narrow stream.
  for (const Case& c : cases) EXPECT_EQ(toLower(c.in), c.out) << std::hex << uint32_t(c.in);
}

TEST(Unicode, ToLowerText) {
  EXPECT_EQ(toLower("ÉCOLE Σοφία ПРИВЕТ"), "école σοφία привет");
  // Lengths change both ways: U+0130 shrinks from two bytes to one here, while the byte 0xFF below
  // grows to the three bytes of U+FFFD.
  EXPECT_EQ(toLower("\u0130stanbul"), "istanbul");
  EXPECT_EQ(toLower("A\xFF"), "a\uFFFD");
}

TEST(Unicode, EqualFold) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // U+0130 lowercases to 'i' in the test above, yet it is not fold-equal to 'i', so equalFold
  // cannot be replaced by comparing lowercased texts. In the last case "args" matches "Args", then
  // '_' meets 'A' and the comparison stops.
  const Case cases[] = {
      {"Go", "GO", true},
      {"ÉCOLE", "école", true},
      {"Σ", "σ", true},
      {"Σ", "ς", true},
      {"σ", "ς", true},
      {"k", "\u212A", true},
      {"K", "\u212A", true},
      {"\u00DF", "\u1E9E", true},  // ß and capital sharp s
      {"\u00DF", "ss", false},     // full folding is not simple folding
      {"\u0130", "i", false},
      {"\u0131", "I", false},
      {"Привет", "пРИВЕТ", true},
      {"\u01C4", "\u01C5", true},  // DŽ and its titlecase
      {"abc", "abcd", false},
      {"a", "", false},
      {"", "", true},
      {"a\xFF", "A\xFE", true},  // invalid bytes both compare as U+FFFD
      {"args_any", "ArgsAny", false},
  };
  for (const Case& c : cases) EXPECT_EQ(equalFold(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST(Unicode, IsSpace) {
  for (char32_t r : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680',
                     U'\u2000', U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u3000'}) {
    EXPECT_TRUE(isSpace(r)) << std::hex << uint32_t(r);
  }
  // The zero-width U+200B and U+FEFF look like spaces by name or use but lack the White_Space
  // property.
  for (char32_t r : {U'a', U'\0', U'\u200B', U'\uFEFF', U'\u180E', U'\uFFFD'}) {
    EXPECT_FALSE(isSpace(r)) << std::hex << uint32_t(r);
  }
}

TEST(Unicode, TrimSpace) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The literals with \xFF are split because a hex escape would otherwise swallow the 'a' that
  // follows. U+3000 is the bytes E3 80 80: with one continuation byte too many or too few the tail
  // must stay, and when complete it goes together with the space and tab after it.
  const Case cases[] = {
      {"  \t a b \r\n", "a b"},
      {"\u3000x\u00A0", "x"},
      {" \u2028 ", ""},
      {"", ""},
      {"\xFF"
       "a ",
       "\xFF"
       "a"},
      {"\u200Bx", "\u200Bx"},
      // From the end, a broken sequence is not white space, whatever its lead byte.
      {"x\xE3\x80\x80\x80", "x\xE3\x80\x80\x80"},
      {"x\xE3\x80", "x\xE3\x80"},
      {"x\xE3\x80\x80 \t", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(trimSpace(c.in), c.out) << c.in;
}

TEST(Unicode, IsPrint) {
  for (char32_t r : {U'a', U' ', U'~', U'\u00E9', U'\u0301', U'\u4E2D', U'\U00020000', U'\u20AC',
                     U'\U0001F600', U'\uFFFD'}) {
    EXPECT_TRUE(isPrint(r)) << std::hex << uint32_t(r);
  }
  // Covers a control, a space other than U+0020, a format character (U+00AD), private use
  // (U+E000), an unassigned code point (U+0378) and a value past the last code point.
  for (char32_t r : {U'\n', U'\x7F', U'\u0085', U'\u00A0', U'\u00AD', U'\u200B', U'\u2028',
                     U'\u3000', U'\uE000', U'\u0378', U'\U0010FFFF', char32_t(0x110000)}) {
    EXPECT_FALSE(isPrint(r)) << std::hex << uint32_t(r);
  }
}

}  // namespace
}  // namespace tarnview::base::unicode
