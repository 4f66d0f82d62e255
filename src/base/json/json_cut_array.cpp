#include "base/json/json_cut_array.h"

#include <cstddef>

namespace tarnview::base::json {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<std::string> closeCutArray(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && isSpace(text[start])) ++start;
  if (start == text.size() || text[start] != '[') return std::nullopt;

  // Where the whole elements end: after a bracket or a string that finishes an element, or
  // before the comma that follows one (which also ends a number or a literal).
  std::size_t wholeEnd = start + 1;
  int depth = 1;
  bool inString = false;
  bool escaped = false;
  for (std::size_t i = start + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
        if (depth == 1) wholeEnd = i + 1;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (--depth == 0) return std::string(text.substr(start, i + 1 - start));
      if (depth == 1) wholeEnd = i + 1;
    } else if (c == ',' && depth == 1) {
      wholeEnd = i;
    }
  }
  return std::string(text.substr(start, wholeEnd - start)) + "]";
}

}  // namespace tarnview::base::json
