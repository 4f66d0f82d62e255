#pragma once

#include <cstdint>

namespace tarnview::testsupport {

// What this process holds of the machine, for tests that look for leaks over many rounds.
struct ProcessFootprint {
  std::int64_t residentBytes = 0;  // pages in memory
  std::int64_t heapBytes = 0;      // allocated and not yet freed
  int openDescriptors = 0;
};

// Built into the test binary only, on Linux.
ProcessFootprint sampleProcessFootprint();

}  // namespace tarnview::testsupport
