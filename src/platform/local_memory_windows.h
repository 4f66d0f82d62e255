#pragma once

#include <windows.h>

#include <memory>

namespace tarnview::platform {

struct LocalFreeDeleter {
  void operator()(void* block) const { LocalFree(block); }
};

// Owns memory that the system allocated for the caller and expects back through LocalFree
// (FormatMessage buffers, CommandLineToArgvW arrays, security descriptors).
template <class T>
using UniqueLocalMemory = std::unique_ptr<T, LocalFreeDeleter>;

}  // namespace tarnview::platform
