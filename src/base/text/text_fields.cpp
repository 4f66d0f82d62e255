/*
 * Collects fields in one pass, with start holding the open field's first byte, or npos between
 * fields; the results are views of the caller's text.
 */
#include "base/text/text_fields.h"

#include "base/unicode/unicode.h"
#include "base/unicode/utf8.h"

namespace tarnview::base {

std::vector<std::string_view> splitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = std::string_view::npos;
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Rune rune = utf8::decode(text, i);
    const bool space = unicode::isSpace(rune.value);
    if (space && start != std::string_view::npos) {
      fields.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = i;
    }
    i += rune.width;
  }
  // A field that runs to the end has no white space after it to close it.
  if (start != std::string_view::npos) fields.push_back(text.substr(start));
  return fields;
}

}  // namespace tarnview::base
