/*
 * Uses lstat, which examines a symbolic link itself, so a link to a directory gives false.
 */
#include <sys/stat.h>

#include "platform/plain_directory.h"

namespace tarnview::platform {

bool isPlainDirectory(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace tarnview::platform
