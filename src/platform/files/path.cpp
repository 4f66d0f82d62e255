#include "platform/files/path.h"

#include <algorithm>

namespace tarnview::platform {
namespace {

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether path begins with prefix, letters compared without case and any separator matching
// any other, and the prefix ends at a separator or at the end of path.
bool hasWindowsPrefix(std::string_view path, std::string_view prefix) {
  if (path.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const bool separator = isPathSeparator(PathStyle::Windows, prefix[i]);
    if (separator ? !isPathSeparator(PathStyle::Windows, path[i])
                  : upperAscii(prefix[i]) != upperAscii(path[i])) {
      return false;
    }
  }
  return path.size() == prefix.size() || isPathSeparator(PathStyle::Windows, path[prefix.size()]);
}

std::size_t firstSeparator(std::string_view path, std::size_t from) {
  for (std::size_t i = from; i < path.size(); ++i) {
    if (isPathSeparator(PathStyle::Windows, path[i])) return i;
  }
  return path.size();
}

// The end of a UNC volume: host and share, the two elements after `hostStart`.
std::size_t uncVolumeEnd(std::string_view path, std::size_t hostStart) {
  const std::size_t hostEnd = firstSeparator(path, hostStart);
  return hostEnd == path.size() ? hostEnd : firstSeparator(path, hostEnd + 1);
}

// A volume name holding a ".." element is no volume: cleaning must be able to resolve it.
std::size_t unlessDotDot(std::string_view path, std::size_t length) {
  for (std::size_t start = 0; start <= length;) {
    const std::size_t end = std::min(firstSeparator(path, start), length);
    if (path.substr(start, end - start) == "..") return 0;
    start = end + 1;
  }
  return length;
}

std::size_t windowsVolumeNameLength(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') return 2;
  if (path.empty() || !isPathSeparator(PathStyle::Windows, path[0])) return 0;
  if (hasWindowsPrefix(path, R"(\\.)") || hasWindowsPrefix(path, R"(\\?)") ||
      hasWindowsPrefix(path, R"(\??)")) {
    // Device paths: the element after the prefix belongs to the volume (\\?\C:, \\.\pipe).
    if (path.size() == 3) return 3;
    if (hasWindowsPrefix(path.substr(4), "UNC")) return unlessDotDot(path, uncVolumeEnd(path, 8));
    return unlessDotDot(path, firstSeparator(path, 4));
  }
  if (path.size() >= 2 && isPathSeparator(PathStyle::Windows, path[1])) {
    return unlessDotDot(path, uncVolumeEnd(path, 2));
  }
  return 0;
}

std::string withNativeSeparators(PathStyle style, std::string text) {
  if (style == PathStyle::Windows) std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

// The cleaned form of the part after the volume name. `changed` tells whether it differs from
// the start of `path`, which decides whether a Windows result needs protecting.
struct CleanedElements {
  std::string text;
  bool changed = false;
};

CleanedElements cleanElements(PathStyle style, std::string_view path) {
  const char separator = pathSeparator(style);
  const bool rooted = isPathSeparator(style, path[0]);
  CleanedElements out;
  const auto append = [&](std::string_view bytes) {
    for (char c : bytes) {
      const std::size_t at = out.text.size();
      if (at >= path.size() || path[at] != c) out.changed = true;
      out.text += c;
    }
  };
  // Where ".." may no longer remove anything: after the root or a leading "../.." run.
  std::size_t floor = 0;
  if (rooted) {
    append(std::string_view(&separator, 1));
    floor = 1;
  }
  for (std::size_t start = 0; start < path.size();) {
    std::size_t end = start;
    while (end < path.size() && !isPathSeparator(style, path[end])) ++end;
    const std::string_view element = path.substr(start, end - start);
    start = end + 1;
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      if (out.text.size() > floor) {
        std::size_t keep = out.text.size() - 1;
        while (keep > floor && !isPathSeparator(style, out.text[keep])) --keep;
        out.text.resize(keep);
      } else if (!rooted) {
        if (!out.text.empty()) append(std::string_view(&separator, 1));
        append("..");
        floor = out.text.size();
      }
      continue;
    }
    if (out.text.size() != (rooted ? 1u : 0u)) append(std::string_view(&separator, 1));
    append(element);
  }
  if (out.text.empty()) append(".");
  return out;
}

// Keeps a cleaned relative Windows path from turning into one with a volume: "a/../c:" must
// not become the drive "c:", nor "\a\..\??\c:" the device path "\??\c:".
void protectRelativeWindowsPath(std::string& cleaned) {
  const std::size_t firstEnd = firstSeparator(cleaned, 0);
  if (cleaned.substr(0, firstEnd).find(':') != std::string::npos) {
    cleaned.insert(0, ".\\");
  } else if (cleaned.size() >= 3 && cleaned[0] == '\\' && cleaned[1] == '?' && cleaned[2] == '?') {
    cleaned.insert(0, "\\.");
  }
}

std::string joinPosix(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return joined.empty() ? joined : cleanPath(PathStyle::Posix, joined);
}

std::string joinWindows(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts) {
    const char last = joined.empty() ? '\0' : joined.back();
    if (joined.empty()) {
      // The first non-empty part is taken as it is.
    } else if (isPathSeparator(PathStyle::Windows, last)) {
      // Leading separators of a later part must not make a UNC path of plain parts.
      while (!part.empty() && isPathSeparator(PathStyle::Windows, part.front())) {
        part.remove_prefix(1);
      }
      if (joined.size() == 1 && hasWindowsPrefix(part, "??")) joined += ".\\";
    } else if (last == ':' &&
               !(joined.size() >= 2 && isPathSeparator(PathStyle::Windows, joined[0]) &&
                 isPathSeparator(PathStyle::Windows, joined[1]))) {
      // A bare drive stays relative to that drive's current directory.
    } else {
      joined += '\\';
    }
    joined += part;
  }
  return joined.empty() ? joined : cleanPath(PathStyle::Windows, joined);
}

}  // namespace

bool isPathSeparator(PathStyle style, char c) {
  return c == '/' || (style == PathStyle::Windows && c == '\\');
}

std::size_t volumeNameLength(PathStyle style, std::string_view path) {
  return style == PathStyle::Windows ? windowsVolumeNameLength(path) : 0;
}

std::string cleanPath(PathStyle style, std::string_view path) {
  const std::size_t volumeLength = volumeNameLength(style, path);
  const std::string volume = withNativeSeparators(style, std::string(path.substr(0, volumeLength)));
  const std::string_view rest = path.substr(volumeLength);
  if (rest.empty()) {
    // A UNC volume alone is complete; a drive alone means its current directory.
    const bool unc =
        volumeLength > 1 && isPathSeparator(style, path[0]) && isPathSeparator(style, path[1]);
    return unc ? volume : volume + ".";
  }
  CleanedElements cleaned = cleanElements(style, rest);
  if (style == PathStyle::Windows && volumeLength == 0 && cleaned.changed) {
    protectRelativeWindowsPath(cleaned.text);
  }
  return volume + withNativeSeparators(style, std::move(cleaned.text));
}

std::string directoryOf(PathStyle style, std::string_view path) {
  const std::size_t volumeLength = volumeNameLength(style, path);
  const std::string volume = withNativeSeparators(style, std::string(path.substr(0, volumeLength)));
  std::size_t end = path.size();
  while (end > volumeLength && !isPathSeparator(style, path[end - 1])) --end;
  const std::string directory = cleanPath(style, path.substr(volumeLength, end - volumeLength));
  // A UNC volume is a directory of its own; "." after it would name something else.
  if (directory == "." && volumeLength > 2) return volume;
  return volume + directory;
}

std::string_view lastPathElement(PathStyle style, std::string_view path) {
  while (!path.empty() && isPathSeparator(style, path.back())) path.remove_suffix(1);
  path.remove_prefix(std::min(volumeNameLength(style, path), path.size()));
  std::size_t start = path.size();
  while (start > 0 && !isPathSeparator(style, path[start - 1])) --start;
  return path.substr(start);
}

std::string joinPath(PathStyle style, std::initializer_list<std::string_view> parts) {
  return style == PathStyle::Windows ? joinWindows(parts) : joinPosix(parts);
}

}  // namespace tarnview::platform
