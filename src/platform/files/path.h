#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// Lexical path operations with the rules of Go's path/filepath, for either path syntax, so that
// both are tested on every target; the unqualified forms use the target's own syntax.
namespace tarnview::platform {

enum class PathStyle {
  Posix,    // "/" only
  Windows,  // "\" and "/", volume names such as "C:", "\\host\share" and "\\?\C:"
};

// The syntax of the target the agent runs on.
PathStyle nativePathStyle();

// The shortest equivalent path: separators collapsed, "." elements dropped, ".." elements
// resolved against the element before them (and dropped after a root); "." when nothing is
// left. Windows paths come out with "\" and keep their volume name.
std::string cleanPath(PathStyle style, std::string_view path);

// The non-empty parts joined with one separator between them, cleaned; "" when every part is
// empty. On Windows a drive such as "C:" stays relative: "C:" and "f" give "C:f".
std::string joinPath(PathStyle style, std::initializer_list<std::string_view> parts);

// Every element but the last, cleaned: "a/b/c" gives "a/b", "c" gives ".", "/c" gives "/".
std::string directoryOf(PathStyle style, std::string_view path);

// The last element, after any volume name, ignoring trailing separators: "C:\\a\\b.exe\\" gives
// "b.exe", "C:b" gives "b"; "" when nothing but a volume name and separators is left.
std::string_view lastPathElement(PathStyle style, std::string_view path);

bool isPathSeparator(PathStyle style, char c);

// The separator a path of this style is written with.
inline char pathSeparator(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }
// Windows accepts "/" too, and rule patterns written with it are converted.
inline bool convertsSlashes(PathStyle style) { return style == PathStyle::Windows; }
// File names compare without regard to letter case.
inline bool ignoresCase(PathStyle style) { return style == PathStyle::Windows; }

// The length of the leading volume name ("C:", "\\host\share", "\\.\pipe"); 0 on Posix.
std::size_t volumeNameLength(PathStyle style, std::string_view path);

inline std::string cleanPath(std::string_view path) { return cleanPath(nativePathStyle(), path); }

inline std::string directoryOf(std::string_view path) {
  return directoryOf(nativePathStyle(), path);
}

template <class... Parts>
std::string joinPath(const Parts&... parts) {
  return joinPath(nativePathStyle(), {std::string_view(parts)...});
}

}  // namespace tarnview::platform
