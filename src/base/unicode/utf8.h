#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnview::base::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// One decoded code point and how many bytes it took. Invalid or truncated sequences,
// overlong forms and surrogates decode as U+FFFD with a width of 1, as Go's decoder does.
struct Rune {
  char32_t value;
  std::size_t width;
};

Rune decode(std::string_view text, std::size_t at);
void append(std::string& out, char32_t rune);
bool valid(std::string_view text);
// The text with every invalid byte replaced by U+FFFD.
std::string sanitize(std::string_view text);

}  // namespace tarnview::base::utf8
