#include <unistd.h>

#include <cerrno>

#include "platform/linux/errno_error_linux.h"
#include "platform/processes/executable.h"

namespace tarnview::platform {

base::Result<std::string> executablePath() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return base::fail(errnoError("readlink /proc/self/exe", errno));
    // A result that fills the buffer may have been cut short.
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace tarnview::platform
