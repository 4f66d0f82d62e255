#include "platform/path_join.h"

namespace tarnview::platform {

std::string joinPath(std::string_view dir, std::string_view name) {
  std::string path(dir);
  // Windows accepts '/' as well, so a directory ending in either needs nothing more.
  if (!path.empty() && path.back() != kPathSeparator && path.back() != '/') {
    path += kPathSeparator;
  }
  path += name;
  return path;
}

}  // namespace tarnview::platform
