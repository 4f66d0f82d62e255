#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tarnview::base {

inline constexpr int64_t kMiB = 1024 * 1024;

// Rule sizes in MiB as bytes, held at the int64 range rather than overflowing.
constexpr int64_t bytesOfMiB(int64_t mib) {
  constexpr int64_t kLargest = std::numeric_limits<int64_t>::max() / kMiB;
  return std::clamp(mib, -kLargest, kLargest) * kMiB;
}

}  // namespace tarnview::base
