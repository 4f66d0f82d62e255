#pragma once

#include <cstdint>

namespace tarnview::testsupport {

// What this process holds of the machine, for tests that look for leaks over many rounds.
struct ProcessFootprint {
  std::int64_t residentBytes = 0;  // pages in memory
  std::int64_t heapBytes = 0;      // allocated and not yet freed
  int openDescriptors = 0;
};

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer holds freed memory back for a while (its quarantine, 256 MiB by
// default), so resident memory grows with what was allocated, not with what is still held.
inline constexpr bool kResidentFollowsHeap = false;
#else
inline constexpr bool kResidentFollowsHeap = true;
#endif

// Built into the test binary only, on Linux.
ProcessFootprint sampleProcessFootprint();

}  // namespace tarnview::testsupport
