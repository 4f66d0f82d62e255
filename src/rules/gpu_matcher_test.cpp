/*
 * Checks the memory and name filters on a fixed process list, then the rule entry point on a stub
 * source that counts how often it is asked.
 */
#include "rules/gpu_matcher.h"

#include <gtest/gtest.h>

#include "testsupport/stub_inventory_source.h"

namespace tarnview::rules {
namespace {

using Lines = std::vector<std::string>;

Match gpuMatch(std::vector<std::string> names, int64_t minMB) {
  Match match;
  match.Type = "gpu_process";
  match.Names = std::move(names);
  match.MinMB = minMB;
  return match;
}

TEST(MatchGPU, NeedsTheMemoryAndANamedProcess) {
  // Entries 3 and 4 sit on either side of the 1024 bound. Entry 2 has enough memory, but "pythonw"
  // does not match the name "python", whereas "Python3.11" does.
  const std::vector<collectors::GPUProc> apps{
      {1, "python", 2048},    {2, "pythonw", 4096},    {3, "ollama", 1024},   {4, "ollama", 1023},
      {5, "LM Studio", 5000}, {6, "Python3.11", 1500}, {7, "llama-server", 0}};
  EXPECT_EQ(matchGPU(apps, gpuMatch({"python", "ollama", "lm studio"}, 1024)),
            (Lines{"pid 1 python holds 2048 MiB of GPU memory",
                   "pid 3 ollama holds 1024 MiB of GPU memory",
                   "pid 5 LM Studio holds 5000 MiB of GPU memory",
                   "pid 6 Python3.11 holds 1500 MiB of GPU memory"}));
  EXPECT_EQ(matchGPU(apps, gpuMatch({}, 4096)),
            (Lines{"pid 2 pythonw holds 4096 MiB of GPU memory",
                   "pid 5 LM Studio holds 5000 MiB of GPU memory"}));
  // The bound is inclusive, so a minimum of 0 keeps even the process holding 0 MiB.
  EXPECT_EQ(matchGPU(apps, gpuMatch({}, 0)).size(), apps.size());
}

TEST(MatchGPURule, UsesTheEvaluationsGPUInventory) {
  testsupport::StubInventorySource source;
  source.gpu = {{4321, "ollama", 2048}};
  Inventory inventory(source, {});
  const MatchOutcome first = matchGPURule(gpuMatch({"ollama"}, 1024), inventory);
  EXPECT_EQ(first.lines, Lines{"pid 4321 ollama holds 2048 MiB of GPU memory"});
  EXPECT_EQ(first.confidence, "");
  EXPECT_TRUE(matchGPURule(gpuMatch({"vllm"}, 1024), inventory).lines.empty());
  // Two rules were matched above, yet the source was asked once: the second used the list the
  // inventory had kept.
  EXPECT_EQ(source.gpuCalls, 1);
}

}  // namespace
}  // namespace tarnview::rules
