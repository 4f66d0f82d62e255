/*
 * Copies text rune by rune, writing invalid bytes and misleading runes as hex escapes and other
 * runes as their original bytes.
 */
#include "base/text/terminal_text.h"

#include "base/unicode/unicode.h"
#include "base/unicode/utf8.h"

namespace tarnview::base {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendEscape(std::string& out, std::string_view prefix, char32_t value, int digits) {
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

std::string terminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Rune r = utf8::decode(text, i);
    // A real U+FFFD has the same value but is three bytes wide.
    if (r.value == utf8::kReplacement && r.width == 1) {
      appendEscape(out, "\\x", static_cast<unsigned char>(text[i]), 2);
    } else if (unicode::misleadsAReader(r.value)) {
      if (r.value < 0x80) {
        appendEscape(out, "\\x", r.value, 2);
      } else {
        appendEscape(out, "\\u", r.value, 4);
      }
    } else {
      out.append(text.substr(i, r.width));
    }
    i += r.width;
  }
  return out;
}

}  // namespace tarnview::base
