/*
 * Asks uname and copies its NUL-terminated arrays into strings, so the result outlives the local
 * buffer.
 */
#include "platform/linux/kernel_identity_linux.h"

#include <sys/utsname.h>

namespace tarnview::platform {

std::optional<KernelIdentity> kernelIdentity() {
  utsname names{};
  if (::uname(&names) != 0) return std::nullopt;
  return KernelIdentity{names.release, names.machine};
}

}  // namespace tarnview::platform
