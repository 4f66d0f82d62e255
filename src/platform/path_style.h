#pragma once

namespace tarnview::platform {

// How paths are spelled on a system. Shared path logic takes one of these, so that tests can
// run the Windows rules on any build.
struct PathStyle {
  char separator;
  // Windows accepts "/" too, and rule patterns written with it are converted.
  bool convertsSlashes;
  // File names compare without regard to letter case.
  bool ignoresCase;
};

inline constexpr PathStyle kWindowsPathStyle{'\\', true, true};
inline constexpr PathStyle kPosixPathStyle{'/', false, false};

const PathStyle& nativePathStyle();

}  // namespace tarnview::platform
