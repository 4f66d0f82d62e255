/*
 * Cleans and joins paths as plain text, without asking the file system, so ".." after a symbolic
 * link removes the link's name and does not follow it. cleanPath sets the volume aside, reduces
 * the rest to its elements and joins them again with the style's separator. Whether the rest
 * begins with a separator decides what happens to a leading ".." and to an empty result.
 */
#include "collectors/path_text.h"

#include <algorithm>
#include <vector>

namespace tarnview::collectors {
namespace {

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Length of a leading "C:" or "\\host\share"; 0 for other paths and on POSIX.
std::size_t volumeLength(std::string_view path, platform::PathStyle style) {
  if (!convertsSlashes(style)) return 0;
  if (path.size() >= 2 && path[1] == ':' && isDriveLetter(path[0])) return 2;
  if (path.size() < 3 || !isSeparator(path[0], style) || !isSeparator(path[1], style) ||
      isSeparator(path[2], style)) {
    return 0;
  }
  // Passes the host, one separator and the share, and stops before the next separator:
  // \\host\share\x gives 12.
  std::size_t at = 2;
  for (int part = 0; part < 2; ++part) {
    while (at < path.size() && !isSeparator(path[at], style)) ++at;
    if (part == 0 && at < path.size()) ++at;
  }
  return at;
}

// The elements are views into the given path and must not outlive it.
std::vector<std::string_view> cleanElements(std::string_view rest, bool rooted,
                                            platform::PathStyle style) {
  std::vector<std::string_view> kept;
  std::size_t at = 0;
  while (at < rest.size()) {
    std::size_t end = at;
    while (end < rest.size() && !isSeparator(rest[end], style)) ++end;
    const std::string_view element = rest.substr(at, end - at);
    at = end + 1;
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      // ".." removes a real element but never another "..": a/../.. leaves "..". At a root nothing
      // lies above, so /../x becomes /x.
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

bool isSeparator(char c, platform::PathStyle style) {
  return c == pathSeparator(style) || (convertsSlashes(style) && c == '/');
}

std::string cleanPath(std::string_view path, platform::PathStyle style) {
  const std::size_t volume = volumeLength(path, style);
  std::string out(path.substr(0, volume));
  std::replace(out.begin(), out.end(), '/', pathSeparator(style));
  const std::string_view rest = path.substr(volume);
  // A length above 2 means a share. A bare "C:" goes on and ends as "C:.", the current directory
  // of that drive.
  if (rest.empty() && volume > 2) return out;  // a bare share
  const bool rooted = !rest.empty() && isSeparator(rest.front(), style);
  if (rooted) out += pathSeparator(style);
  const std::vector<std::string_view> elements = cleanElements(rest, rooted, style);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) out += pathSeparator(style);
    out += elements[i];
  }
  if (elements.empty() && !rooted) out += '.';
  return out;
}

std::string joinChild(std::string_view dir, std::string_view name,
                     platform::PathStyle style) {
  std::string out(dir);
  // An empty dir gets no separator, which would turn a relative name into a rooted path.
  if (!out.empty() && !isSeparator(out.back(), style)) out += pathSeparator(style);
  out += name;
  return out;
}

std::size_t countSeparators(std::string_view path, platform::PathStyle style) {
  return static_cast<std::size_t>(
      std::count_if(path.begin(), path.end(), [&](char c) { return isSeparator(c, style); }));
}

}  // namespace tarnview::collectors
