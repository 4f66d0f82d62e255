/*
 * Cuts a text into views at its line feeds without copying, so the text must outlive the result.
 */
#include "base/lines.h"

namespace tarnview::base {

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

}  // namespace tarnview::base
