#include "platform/files/directory_creation.h"

#include "platform/files/path.h"

namespace tarnview::platform {
namespace {

// The path without its last element, or "" when there is none before the volume name.
std::string parentOf(const std::string& path) {
  const PathStyle style = nativePathStyle();
  std::size_t end = path.size();
  while (end > 0 && isPathSeparator(style, path[end - 1])) --end;
  while (end > 0 && !isPathSeparator(style, path[end - 1])) --end;
  // A root or a volume name alone exists whenever anything below it can.
  const std::size_t parentEnd = end > 0 ? end - 1 : 0;
  if (parentEnd <= volumeNameLength(style, path)) return {};
  return path.substr(0, parentEnd);
}

}  // namespace

bool isDirectory(const std::string& path) { return pathKind(path) == PathKind::Directory; }

base::Status createDirectories(const std::string& path, unsigned permissions) {
  switch (pathKind(path)) {
    case PathKind::Directory:
      return {};
    case PathKind::Other:
      return base::fail("mkdir " + path + ": not a directory");
    case PathKind::Missing:
      break;
  }
  if (const std::string parent = parentOf(path); !parent.empty()) {
    if (base::Status made = createDirectories(parent, permissions); !made) return made;
  }
  base::Status made = makeDirectory(path, permissions);
  // "a/." or a directory made by another process meanwhile.
  if (!made && isDirectory(path)) return {};
  return made;
}

}  // namespace tarnview::platform
