#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/unicode/utf8.h"

namespace tarnview::testsupport {

// The lines a terminal shows for `output`: "\r" returns to the start of the line, "\n" ends it,
// every other character takes one cell and overwrites what stood there. Trailing spaces are
// dropped; the last line counts only when something shows on it.
inline std::vector<std::string> screenLines(std::string_view output) {
  std::vector<std::string> lines;
  std::vector<std::string> cells;
  std::size_t column = 0;
  const auto text = [&cells] {
    std::string line;
    for (const std::string& cell : cells) line += cell;
    return line.substr(0, line.find_last_not_of(' ') + 1);
  };
  for (std::size_t at = 0; at < output.size();) {
    const std::size_t width = base::utf8::decode(output, at).width;
    const std::string_view c = output.substr(at, width);
    at += width;
    if (c == "\r") {
      column = 0;
    } else if (c == "\n") {
      lines.push_back(text());
      cells.clear();
      column = 0;
    } else {
      if (column == cells.size()) cells.emplace_back();
      cells[column++] = std::string(c);
    }
  }
  if (!text().empty()) lines.push_back(text());
  return lines;
}

}  // namespace tarnview::testsupport
