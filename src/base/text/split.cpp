/*
 * Cuts the text into views that share the caller's buffer, so the pieces must not outlive it.
 */
#include "base/text/split.h"

namespace tarnview::base {

std::vector<std::string_view> splitAt(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t end = text.find(separator);
    pieces.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return pieces;
    text.remove_prefix(end + 1);
  }
}

}  // namespace tarnview::base
