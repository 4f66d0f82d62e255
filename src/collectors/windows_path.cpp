/*
 * Cleans and joins Windows paths as plain text, without touching the disk, so it works the same on
 * any platform. cleanWindowsPath splits off the drive or share prefix, resolves the remaining
 * elements and puts the two together again. joinWindowsPath glues its parts loosely and leaves the
 * tidying to cleanWindowsPath.
 */
#include "collectors/windows_path.h"

#include <vector>

namespace tarnview::collectors {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length of a leading "C:" or "\\host\share".
std::size_t volumeLength(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && isLetter(path[0])) return 2;
  // The shortest share is "\\a\b", five characters. A third separator in front means there is no
  // host name, so the path has no volume.
  if (path.size() < 5 || !isSeparator(path[0]) || !isSeparator(path[1]) || isSeparator(path[2])) {
    return 0;
  }
  std::size_t i = 3;
  while (i < path.size() && !isSeparator(path[i])) ++i;
  // A host without a share name after it is no volume either.
  if (i + 1 >= path.size() || isSeparator(path[i + 1])) return 0;
  // Moves to the end of the share name. For "\\server\share\dir" the first loop stops at 8 and
  // this one at 14, the length returned.
  for (++i; i < path.size() && !isSeparator(path[i]); ++i) {
  }
  return i;
}

// Unrooted paths keep leading ".." elements, while rooted ones drop them because nothing lies
// above the root. For "..\a\..\..\b" the list grows to "..", "a", loses "a", then gains ".." and
// "b". The returned views point into rest, whose text must outlive them.
std::vector<std::string_view> resolvedElements(std::string_view rest, bool rooted) {
  std::vector<std::string_view> elements;
  std::size_t start = 0;
  // The "<=" allows a last, empty element after a trailing separator; it is skipped below, and
  // start then passes the end.
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    const std::string_view element = rest.substr(start, end - start);
    start = end + 1;
    if (element.empty() || element == ".") continue;
    if (element != "..") {
      elements.push_back(element);
    } else if (!elements.empty() && elements.back() != "..") {
      elements.pop_back();
    } else if (!rooted) {
      elements.push_back(element);
    }
  }
  return elements;
}

}  // namespace

std::string cleanWindowsPath(std::string_view path) {
  const std::size_t volume = volumeLength(path);
  std::string clean(path.substr(0, volume));
  for (char& c : clean) {
    if (c == '/') c = '\\';
  }
  const std::string_view rest = path.substr(volume);
  const bool rooted = !rest.empty() && isSeparator(rest[0]);
  if (rooted) clean += '\\';
  bool first = true;
  for (const std::string_view element : resolvedElements(rest, rooted)) {
    if (!first) clean += '\\';
    clean += element;
    first = false;
  }
  // No element was written. "C:" becomes "C:.", the current directory of that drive, while a
  // rooted "C:\" is already complete.
  if (first && !rooted) clean += '.';
  return clean;
}

std::string joinWindowsPath(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (const std::string_view part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '\\';
    joined += part;
  }
  // Cleaning an empty string would give ".", so a join of nothing but empty parts returns early
  // with "".
  return joined.empty() ? std::string() : cleanWindowsPath(joined);
}

}  // namespace tarnview::collectors
