#pragma once

#include <cstdint>
#include <string>

namespace tarnview::base {

// "512 B", "1.5 KB", "5.0 GB": binary units with one decimal.
std::string HumanSize(int64_t bytes);

}  // namespace tarnview::base
