#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnview::collectors {

// A process holding memory on an NVIDIA GPU.
struct GPUProc {
  int64_t PID = 0;
  std::string Name;    // the executable's file name without ".exe"
  int64_t UsedMB = 0;  // MiB, as the tool prints it

  friend bool operator==(const GPUProc&, const GPUProc&) = default;
};

// The GPU compute processes the NVIDIA System Management Interface reports; empty when the
// tool is missing or fails.
std::vector<GPUProc> NvidiaComputeApps();

// The same with the tool at a given path.
std::vector<GPUProc> computeAppsFrom(const std::string& nvidiaSmi);

// The records in the tool's "pid,process_name,used_memory" CSV output without header or units.
// Lines whose id or memory is not a decimal integer are left out.
std::vector<GPUProc> parseComputeApps(std::string_view csv);

}  // namespace tarnview::collectors
