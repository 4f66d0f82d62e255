/*
 * Classifies a path with one stat and creates one directory with one mkdir, reporting failure as a
 * Status that names the path and the errno.
 */
#include <sys/stat.h>

#include <cerrno>

#include "platform/files/directory_creation.h"
#include "platform/linux/errno_error_linux.h"

namespace tarnview::platform {

PathKind pathKind(const std::string& path) {
  struct stat info {};
  // A dangling link ends here too, since stat follows links.
  if (::stat(path.c_str(), &info) != 0) return PathKind::Missing;
  return S_ISDIR(info.st_mode) ? PathKind::Directory : PathKind::Other;
}

base::Status makeDirectory(const std::string& path, unsigned permissions) {
  if (::mkdir(path.c_str(), static_cast<mode_t>(permissions)) != 0) {
    return base::fail(errnoError("mkdir " + path, errno));
  }
  return {};
}

}  // namespace tarnview::platform
