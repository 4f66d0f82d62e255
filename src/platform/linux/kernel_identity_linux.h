#pragma once

#include <optional>
#include <string>

namespace tarnview::platform {

struct KernelIdentity {
  std::string release;  // "6.1.0-18-amd64"
  std::string machine;  // the hardware name, "x86_64"
};

// The running kernel's release and hardware name; nullopt when uname fails.
std::optional<KernelIdentity> kernelIdentity();

}  // namespace tarnview::platform
