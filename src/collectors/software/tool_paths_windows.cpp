#include "collectors/software/tool_paths.h"

namespace tarnview::collectors {

// Fixed install locations: Docker Desktop first, Podman when Docker is absent.
std::vector<std::string> containerClientPaths() {
  return {R"(C:\Program Files\Docker\Docker\resources\bin\docker.exe)",
          R"(C:\Program Files\RedHat\Podman\podman.exe)"};
}

std::vector<std::string> nvidiaSmiPaths() {
  return {R"(C:\Windows\System32\nvidia-smi.exe)",
          R"(C:\Program Files\NVIDIA Corporation\NVSMI\nvidia-smi.exe)"};
}

}  // namespace tarnview::collectors
