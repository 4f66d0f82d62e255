/*
 * Walks the bytes two at a time, joins surrogate pairs into one code point and leaves the UTF-8
 * encoding to utf8::append.
 */
#include "base/unicode/utf16.h"

#include "base/unicode/utf8.h"

namespace tarnview::base::utf16 {
namespace {

char32_t unitAt(std::string_view bytes, std::size_t at) {
  // Without the unsigned casts a byte of 0x80 or more could sign-extend and overwrite the other
  // half.
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string toUtf8(std::string_view littleEndian) {
  std::string text;
  text.reserve(littleEndian.size() / 2);
  for (std::size_t i = 0; i + 1 < littleEndian.size(); i += 2) {
    char32_t rune = unitAt(littleEndian, i);
    // The low unit is read only when both its bytes are there.
    if (isHighSurrogate(rune) && i + 3 < littleEndian.size() &&
        isLowSurrogate(unitAt(littleEndian, i + 2))) {
      // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      rune = 0x10000 + ((rune - 0xD800) << 10) + (unitAt(littleEndian, i + 2) - 0xDC00);
      i += 2;
    }
    // A lone surrogate is no code point: append writes U+FFFD for it.
    utf8::append(text, rune);
  }
  return text;
}

}  // namespace tarnview::base::utf16
