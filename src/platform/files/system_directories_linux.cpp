/*
 * Keeps the Linux list in a function-local static, so callers share one vector by reference.
 */
#include "platform/files/system_directories.h"

namespace tarnview::platform {

const std::vector<std::string>& systemDirectories() {
  static const std::vector<std::string> directories{"/proc",           "/sys", "/dev", "/run",
                                                    "/var/lib/docker", "/snap"};
  return directories;
}

}  // namespace tarnview::platform
