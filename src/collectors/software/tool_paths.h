#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnview::collectors {

// Where this platform keeps the container clients and the NVIDIA tool, in the order tried.
std::vector<std::string> containerClientPaths();
std::vector<std::string> nvidiaSmiPaths();

// The first path that exists (links followed); nullopt when none does.
std::optional<std::string> firstExisting(const std::vector<std::string>& paths);

}  // namespace tarnview::collectors
