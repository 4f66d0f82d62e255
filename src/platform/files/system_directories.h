#pragma once

#include <string>
#include <vector>

namespace tarnview::platform {

// Operating-system trees that the model-file walk never enters. Built on first use and fixed
// for the life of the process.
const std::vector<std::string>& systemDirectories();

}  // namespace tarnview::platform
