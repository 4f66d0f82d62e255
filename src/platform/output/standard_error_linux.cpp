/*
 * Writes straight to the standard error descriptor, looping until all bytes are out.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/linux/errno_error_linux.h"
#include "platform/output/standard_error.h"

namespace tarnview::platform {

base::Status writeStandardError(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      // A signal came before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return base::fail(errnoError("write standard error", errno));
    }
    // After a short write, the next round sends the remainder.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace tarnview::platform
