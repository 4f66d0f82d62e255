#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "collectors/process/remote_read.h"

namespace tarnview::testsupport {

// Another process's memory as a RemoteRead sees it: the bytes from `base` on, every other address
// unreadable. Counts the reads and keeps the sizes asked for.
class FakeRemoteMemory {
 public:
  FakeRemoteMemory(std::uint64_t base, std::string bytes) : base_(base), bytes_(std::move(bytes)) {}

  std::uint64_t base() const { return base_; }
  // Stores `value` little-endian in `width` bytes at `address`, as a Windows process holds it.
  void store(std::uint64_t address, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
      bytes_.at(address - base_ + i) = static_cast<char>(value >> (8 * i));
    }
  }
  // Writes within the memory only: a test that writes past it throws.
  void write(std::uint64_t address, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes_.at(address - base_ + i) = bytes[i];
  }

  collectors::RemoteRead reader() {
    return [this](std::uint64_t address, void* out, std::size_t size) {
      ++reads;
      lastRead = size;
      largestRead = std::max(largestRead, size);
      if (address < base_ || address - base_ > bytes_.size() ||
          size > bytes_.size() - (address - base_)) {
        return false;
      }
      std::memcpy(out, bytes_.data() + (address - base_), size);
      return true;
    };
  }

  std::size_t reads = 0;
  std::size_t lastRead = 0;
  std::size_t largestRead = 0;

 private:
  std::uint64_t base_;
  std::string bytes_;
};

}  // namespace tarnview::testsupport
