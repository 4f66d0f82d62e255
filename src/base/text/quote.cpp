/*
 * Builds a quoted literal in one pass over the decoded runes: a byte that fails to decode goes
 * straight to appendHex, and a decoded rune goes to appendEscapedRune, which tries the plain form,
 * then a letter escape, then hex.
 */
#include "base/text/quote.h"

#include "base/unicode/unicode.h"
#include "base/unicode/utf8.h"

namespace tarnview::base {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// `prefix` followed by the low `digits` hex digits of `value`.
void appendHex(std::string& out, std::string_view prefix, char32_t value, int digits) {
  out += prefix;
  // Shifts run from the highest digit down: for two digits 4, then 0, so 0x7f gives 7, then f.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += kHexDigits[value >> shift & 0xF];
}

// Returns the letter that follows the backslash, or 0 for a rune without one, which the caller's
// condition reads as false.
char shortEscape(char32_t rune) {
  switch (rune) {
    case U'\a':
      return 'a';
    case U'\b':
      return 'b';
    case U'\f':
      return 'f';
    case U'\n':
      return 'n';
    case U'\r':
      return 'r';
    case U'\t':
      return 't';
    case U'\v':
      return 'v';
    default:
      return 0;
  }
}

void appendEscapedRune(std::string& out, char32_t rune) {
  // Comes before the isPrint test, since both runes are printable and a bare quote would end the
  // literal early.
  if (rune == U'"' || rune == U'\\') {
    out += '\\';
    out += static_cast<char>(rune);
  } else if (unicode::isPrint(rune)) {
    utf8::append(out, rune);
  } else if (const char escape = shortEscape(rune)) {
    out += '\\';
    out += escape;
  } else if (rune < U' ' || rune == 0x7F) {
    appendHex(out, "\\x", rune, 2);
  } else if (rune < 0x10000) {
    appendHex(out, "\\u", rune, 4);
  } else {
    appendHex(out, "\\U", rune, 8);
  }
}

}  // namespace

std::string quote(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Rune rune = utf8::decode(text, at);
    // A decoded U+FFFD one byte wide stands for an invalid byte, not for the rune itself.
    if (rune.value == utf8::kReplacement && rune.width == 1) {
      appendHex(out, "\\x", static_cast<unsigned char>(text[at]), 2);
    } else {
      appendEscapedRune(out, rune.value);
    }
    at += rune.width;
  }
  out += '"';
  return out;
}

std::string_view valueText(bool value) { return value ? "true" : "false"; }

std::string_view valueText(const Error& error) { return error.text(); }

}  // namespace tarnview::base
