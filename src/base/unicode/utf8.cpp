/*
 * Converts between UTF-8 bytes and code points, with decode as the one place that judges validity.
 * The functions valid and sanitize step through text by the width it returns. An error consumes a
 * single byte, so decoding resumes at the very next one and a broken sequence of three bytes can
 * yield three replacements.
 */
#include "base/unicode/utf8.h"

namespace tarnview::base::utf8 {
namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// Needs at < text.size(), since the lead byte is read without a check.
Rune decode(std::string_view text, std::size_t at) {
  const Rune invalid{kReplacement, 1};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const std::size_t left = text.size() - at;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t width;
  char32_t value;
  // The smallest value that needs this width; a lower one is an overlong form. C0 AF gives 0x2F,
  // below 0x80, and is rejected.
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    width = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    width = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    width = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return invalid;
  }
  // Checked before the loop so that byte(i) stays inside text.
  if (left < width) return invalid;
  for (std::size_t i = 1; i < width; ++i) {
    if (!continuation(byte(i))) return invalid;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return invalid;
  return {value, width};
}

void append(std::string& out, char32_t rune) {
  // Replacing first means the branches below see only encodable values.
  if (rune > 0x10FFFF || (rune >= 0xD800 && rune <= 0xDFFF)) rune = kReplacement;
  if (rune < 0x80) {
    out += static_cast<char>(rune);
  } else if (rune < 0x800) {
    // U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
    out += static_cast<char>(0xC0 | (rune >> 6));
    out += static_cast<char>(0x80 | (rune & 0x3F));
  } else if (rune < 0x10000) {
    out += static_cast<char>(0xE0 | (rune >> 12));
    out += static_cast<char>(0x80 | ((rune >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (rune & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (rune >> 18));
    out += static_cast<char>(0x80 | ((rune >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((rune >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (rune & 0x3F));
  }
}

bool valid(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Rune r = decode(text, i);
    // The width tells an error from a genuine U+FFFD in the text, which is valid and decodes with
    // width 3.
    if (r.value == kReplacement && r.width == 1 && static_cast<unsigned char>(text[i]) >= 0x80) {
      return false;
    }
    i += r.width;
  }
  return true;
}

std::string sanitize(std::string_view text) {
  if (valid(text)) return std::string(text);
  std::string out;
  // Only a first guess: each replaced byte becomes three, and the string grows if that needs more.
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    const Rune r = decode(text, i);
    append(out, r.value);
    i += r.width;
  }
  return out;
}

}  // namespace tarnview::base::utf8
