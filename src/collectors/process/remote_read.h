#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tarnview::collectors {

// Reads `size` bytes at `address` in another process into `out`; false unless all were read.
using RemoteRead = std::function<bool(std::uint64_t address, void* out, std::size_t size)>;

// An unsigned integer of `width` bytes (at most 8) as read from a Windows process, which keeps
// every value little-endian.
inline std::uint64_t loadLittleEndian(const unsigned char* bytes, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace tarnview::collectors
