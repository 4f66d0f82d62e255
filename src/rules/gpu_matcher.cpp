/*
 * Filters the GPU processes by memory and then by name, keeping the order of the input. Both
 * conditions must hold, and the memory bound is inclusive.
 */
#include "rules/gpu_matcher.h"

#include <algorithm>

#include "rules/process_matcher.h"

namespace tarnview::rules {
namespace {

bool hasRuleName(const std::string& processName, const std::vector<std::string>& names) {
  return std::any_of(names.begin(), names.end(), [&processName](const std::string& name) {
    return nameMatches(processName, name);
  });
}

}  // namespace

std::vector<std::string> matchGPU(const std::vector<collectors::GPUProc>& apps,
                                  const Match& match) {
  std::vector<std::string> lines;
  for (const collectors::GPUProc& app : apps) {
    if (app.UsedMB < match.MinMB) continue;
    // An empty name list has to be let through here, because hasRuleName finds no match in an
    // empty list and would reject each process.
    if (!match.Names.empty() && !hasRuleName(app.Name, match.Names)) continue;
    lines.push_back("pid " + std::to_string(app.PID) + " " + app.Name + " holds " +
                    std::to_string(app.UsedMB) + " MiB of GPU memory");
  }
  return lines;
}

MatchOutcome matchGPURule(const Match& match, Inventory& inventory) {
  return MatchOutcome{matchGPU(inventory.gpuProcesses(), match), ""};
}

}  // namespace tarnview::rules
