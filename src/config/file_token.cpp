#include "config/file_token.h"

#include <optional>

#include "base/unicode/unicode.h"
#include "base/unicode/utf8.h"
#include "platform/files/path.h"

namespace tarnview::config {
namespace {

constexpr std::size_t kTokenLength = 32;

bool isAsciiTokenChar(char32_t rune) {
  return (rune >= 'A' && rune <= 'Z') || (rune >= 'a' && rune <= 'z') ||
         (rune >= '0' && rune <= '9') || rune == '_' || rune == '-';
}

// Case is ignored as Unicode simple folding does, so the long s (U+017F) counts as "s" and the
// Kelvin sign (U+212A) as "k".
bool isTokenChar(char32_t rune) { return isAsciiTokenChar(base::unicode::foldCase(rune)); }

// The rest of the name after `word`, when the name starts with it without regard to case.
std::optional<std::string_view> afterWord(std::string_view name, std::string_view word) {
  for (char wordChar : word) {
    if (name.empty()) return std::nullopt;
    const base::utf8::Rune rune = base::utf8::decode(name, 0);
    if (base::unicode::foldCase(rune.value) !=
        base::unicode::foldCase(static_cast<char32_t>(wordChar))) {
      return std::nullopt;
    }
    name.remove_prefix(rune.width);
  }
  return name;
}

// The token at the start of rest, when what follows it may end the name.
std::optional<std::string_view> tokenAt(std::string_view rest) {
  std::size_t at = 0;
  for (std::size_t count = 0; count < kTokenLength; ++count) {
    if (at >= rest.size()) return std::nullopt;
    const base::utf8::Rune rune = base::utf8::decode(rest, at);
    if (!isTokenChar(rune.value)) return std::nullopt;
    at += rune.width;
  }
  const std::string_view token = rest.substr(0, at);
  if (at == rest.size()) return token;
  const base::utf8::Rune next = base::utf8::decode(rest, at);
  if (isTokenChar(next.value)) return std::nullopt;
  if (rest.find('\n', at + next.width) != std::string_view::npos) return std::nullopt;
  return token;
}

}  // namespace

std::string TokenFromFilename(std::string_view path) {
  const std::string_view name = platform::lastPathElement(platform::PathStyle::Windows, path);
  const std::optional<std::string_view> afterProduct = afterWord(name, "tarnview");
  if (!afterProduct) return {};
  for (std::string_view infix : {"-setup-", "-"}) {
    if (const auto rest = afterWord(*afterProduct, infix)) {
      if (const auto token = tokenAt(*rest)) return std::string(*token);
    }
  }
  return {};
}

}  // namespace tarnview::config
