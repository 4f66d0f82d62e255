#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>

#include "testsupport/process_footprint.h"

#if defined(__SANITIZE_ADDRESS__)
// Declared by the sanitizer runtime's allocator interface, whose header the compiler may lack.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace tarnview::testsupport {
namespace {

std::int64_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t sizePages = 0, residentPages = 0;
  statm >> sizePages >> residentPages;
  return residentPages * sysconf(_SC_PAGESIZE);
}

std::int64_t heapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator stands in for malloc's, which then knows of nothing.
  return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<std::int64_t>(heap.uordblks + heap.hblkhd);
#endif
}

int openDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count - 1;  // the listing's own descriptor
}

}  // namespace

ProcessFootprint sampleProcessFootprint() {
  return {.residentBytes = residentBytes(),
          .heapBytes = heapBytes(),
          .openDescriptors = openDescriptors()};
}

}  // namespace tarnview::testsupport
