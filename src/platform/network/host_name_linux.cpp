/*
 * Reads the host name with gethostname and reports a failure with the errno text.
 */
#include <limits.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/errno_error_linux.h"
#include "platform/network/host_name.h"

namespace tarnview::platform {

base::Result<std::string> hostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The last byte is held back and stays zero, so even a name that fills the rest is terminated.
  if (::gethostname(name, sizeof name - 1) != 0)
    return base::fail(errnoError("gethostname", errno));
  return std::string(name);
}

}  // namespace tarnview::platform
