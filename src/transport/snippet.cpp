/*
 * Decodes the trimmed body rune by rune into one ASCII byte each.
 */
#include "transport/snippet.h"

#include "base/unicode/unicode.h"
#include "base/unicode/utf8.h"

namespace tarnview::transport {
namespace {

constexpr std::size_t kSnippetBytes = 160;

}  // namespace

std::string snippet(std::string_view body) {
  const std::string_view text = base::unicode::trimSpace(body);
  std::string out;
  // Lets a 161st byte in as the sign of longer text: exactly 160 characters come back whole,
  // without the ellipsis.
  for (std::size_t at = 0; at < text.size() && out.size() <= kSnippetBytes;) {
    const base::utf8::Rune rune = base::utf8::decode(text, at);
    const bool printable = rune.value >= 32 && rune.value <= 126;
    out.push_back(printable ? static_cast<char>(rune.value) : '?');
    at += rune.width;
  }
  if (out.size() <= kSnippetBytes) return out;
  out.resize(kSnippetBytes);
  return out + "\u2026";
}

}  // namespace tarnview::transport
