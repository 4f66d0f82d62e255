#include "collectors/path_text.h"

#include <algorithm>
#include <vector>

namespace tarnview::collectors {
namespace {

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Length of a leading "C:" or "\\host\share"; 0 for other paths and on POSIX.
std::size_t volumeLength(std::string_view path, const platform::PathStyle& style) {
  if (!style.convertsSlashes) return 0;
  if (path.size() >= 2 && path[1] == ':' && isDriveLetter(path[0])) return 2;
  if (path.size() < 3 || !isSeparator(path[0], style) || !isSeparator(path[1], style) ||
      isSeparator(path[2], style)) {
    return 0;
  }
  std::size_t at = 2;
  for (int part = 0; part < 2; ++part) {
    while (at < path.size() && !isSeparator(path[at], style)) ++at;
    if (part == 0 && at < path.size()) ++at;
  }
  return at;
}

std::vector<std::string_view> cleanElements(std::string_view rest, bool rooted,
                                            const platform::PathStyle& style) {
  std::vector<std::string_view> kept;
  std::size_t at = 0;
  while (at < rest.size()) {
    std::size_t end = at;
    while (end < rest.size() && !isSeparator(rest[end], style)) ++end;
    const std::string_view element = rest.substr(at, end - at);
    at = end + 1;
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!rooted) {
        kept.push_back(element);
      }
      continue;
    }
    kept.push_back(element);
  }
  return kept;
}

}  // namespace

bool isSeparator(char c, const platform::PathStyle& style) {
  return c == style.separator || (style.convertsSlashes && c == '/');
}

std::string cleanPath(std::string_view path, const platform::PathStyle& style) {
  const std::size_t volume = volumeLength(path, style);
  std::string out(path.substr(0, volume));
  std::replace(out.begin(), out.end(), '/', style.separator);
  const std::string_view rest = path.substr(volume);
  if (rest.empty() && volume > 2) return out;  // a bare share
  const bool rooted = !rest.empty() && isSeparator(rest.front(), style);
  if (rooted) out += style.separator;
  const std::vector<std::string_view> elements = cleanElements(rest, rooted, style);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) out += style.separator;
    out += elements[i];
  }
  if (elements.empty() && !rooted) out += '.';
  return out;
}

std::string joinPath(std::string_view dir, std::string_view name,
                     const platform::PathStyle& style) {
  std::string out(dir);
  if (!out.empty() && !isSeparator(out.back(), style)) out += style.separator;
  out += name;
  return out;
}

std::size_t countSeparators(std::string_view path, const platform::PathStyle& style) {
  return static_cast<std::size_t>(
      std::count_if(path.begin(), path.end(), [&](char c) { return isSeparator(c, style); }));
}

}  // namespace tarnview::collectors
