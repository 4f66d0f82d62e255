#pragma once

#include <windows.h>

#include <utility>

namespace tarnview::platform {

// Owns a block that a Win32 call allocated with LocalAlloc on the caller's behalf (security
// descriptors, SDDL conversions, FormatMessage texts, CommandLineToArgvW arrays) and frees it
// once.
class LocalMemory {
 public:
  LocalMemory() = default;
  explicit LocalMemory(void* block) : block_(block) {}
  LocalMemory(LocalMemory&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  LocalMemory& operator=(LocalMemory&& other) noexcept {
    if (this != &other) reset(std::exchange(other.block_, nullptr));
    return *this;
  }
  LocalMemory(const LocalMemory&) = delete;
  LocalMemory& operator=(const LocalMemory&) = delete;
  ~LocalMemory() { reset(); }

  void* get() const { return block_; }
  // For calls that hand back the block through a pointer.
  void** receive() {
    reset();
    return &block_;
  }

 private:
  void reset(void* block = nullptr) {
    if (block_ != nullptr) LocalFree(block_);
    block_ = block;
  }

  void* block_ = nullptr;
};

}  // namespace tarnview::platform
