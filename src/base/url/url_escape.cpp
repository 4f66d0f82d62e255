#include "base/url/url_escape.h"

#include <utility>

#include "base/text/hex_digit.h"
#include "base/text/quote.h"
#include "base/unicode/utf8.h"

namespace tarnview::base {

namespace {

constexpr std::string_view kUpperHex = "0123456789ABCDEF";

bool contains(std::string_view set, unsigned char c) {
  return set.find(static_cast<char>(c)) != std::string_view::npos;
}

bool isAlphanumeric(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHostPart(UrlPart part) { return part == UrlPart::kHost || part == UrlPart::kZone; }

// Whether one of the reserved characters "$&+,/:;=?@" must be escaped in `part`.
bool shouldEscapeReserved(unsigned char c, UrlPart part) {
  switch (part) {
    case UrlPart::kPath:
      return c == '?';
    case UrlPart::kPathSegment:
      return c == '/' || c == ';' || c == ',' || c == '?';
    case UrlPart::kUserPassword:
      // ":" separates the user name from the password, so it is escaped inside either.
      return c == '@' || c == '/' || c == '?' || c == ':';
    case UrlPart::kFragment:
      return false;
    case UrlPart::kQueryComponent:
    case UrlPart::kHost:
    case UrlPart::kZone:
      return true;
  }
  return true;
}

Error escapeError(std::string_view escape) { return Error("invalid URL escape " + quote(escape)); }

// Hosts may escape only non-ASCII bytes, except "%25" for the percent sign of an IPv6
// zone; a zone may escape what it could hold anyway, non-ASCII bytes included since the
// writer escapes those, and the spaces Windows puts there.
bool escapeAllowed(std::string_view escape, unsigned char value, UrlPart part) {
  if (escape == "%25" || value >= 0x80) return true;
  if (part == UrlPart::kHost) return false;
  if (part == UrlPart::kZone) return value == ' ' || !shouldEscape(value, UrlPart::kZone);
  return true;
}

void appendHexByte(std::string& out, unsigned char c, std::string_view digits) {
  out += digits[c >> 4];
  out += digits[c & 15];
}

}  // namespace

bool shouldEscape(unsigned char c, UrlPart part) {
  if (isAlphanumeric(c)) return false;
  // Hosts carry ":port" and "[ipv6]"; "<", ">" and '"' cannot be %-escaped in a host. A
  // zone holds no bracket: written back, one would end or reopen the IPv6 literal.
  if (isHostPart(part) && contains("!$&'()*+,;=:<>\"", c)) return false;
  if (part == UrlPart::kHost && contains("[]", c)) return false;
  if (contains("-_.~", c)) return false;
  if (contains("$&+,/:;=?@", c)) return shouldEscapeReserved(c, part);
  // Sub-delimiters a fragment keeps; the single quote stays escaped everywhere.
  if (part == UrlPart::kFragment && contains("!()*", c)) return false;
  return true;
}

std::string urlEscape(std::string_view text, UrlPart part) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ' && part == UrlPart::kQueryComponent) {
      out += '+';
    } else if (shouldEscape(c, part)) {
      out += '%';
      appendHexByte(out, c, kUpperHex);
    } else {
      out += ch;
    }
  }
  return out;
}

Result<std::string> urlUnescape(std::string_view text, UrlPart part) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) {
        return fail(escapeError(text.substr(i, 3)));
      }
      const std::string_view escape = text.substr(i, 3);
      const auto value =
          static_cast<unsigned char>(hexDigitValue(text[i + 1]) << 4 | hexDigitValue(text[i + 2]));
      if (!escapeAllowed(escape, value, part)) return fail(escapeError(escape));
      out += static_cast<char>(value);
      i += 3;
      continue;
    }
    if (isHostPart(part) && c < 0x80 && shouldEscape(c, part)) {
      return fail("invalid character " + quote(text.substr(i, 1)) + " in host name");
    }
    out += (c == '+' && part == UrlPart::kQueryComponent) ? ' ' : static_cast<char>(c);
    ++i;
  }
  return out;
}

std::string pathEscape(std::string_view segment) {
  return urlEscape(segment, UrlPart::kPathSegment);
}

std::string queryEscape(std::string_view text) { return urlEscape(text, UrlPart::kQueryComponent); }

}  // namespace tarnview::base
