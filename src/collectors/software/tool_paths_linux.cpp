/*
 * Names the fixed /usr/bin locations of the tools, with Docker ahead of Podman so that a
 * first-match search prefers it.
 */
#include "collectors/software/tool_paths.h"

namespace tarnview::collectors {

std::vector<std::string> containerClientPaths() { return {"/usr/bin/docker", "/usr/bin/podman"}; }

std::vector<std::string> nvidiaSmiPaths() { return {"/usr/bin/nvidia-smi"}; }

}  // namespace tarnview::collectors
