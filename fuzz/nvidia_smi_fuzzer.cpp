// nvidia-smi's "pid,process_name,used_memory" CSV.
#include "collectors/process/gpu_processes.h"
#include "fuzz_expect.h"

// The result is discarded, so a run fails here only if the parser itself crashes or aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  (void)collectors::parseComputeApps(fuzz::textOf(data, size));
  return 0;
}
