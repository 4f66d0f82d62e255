#pragma once

#include <string>
#include <vector>

#include "collectors/process/gpu_processes.h"
#include "rules/matcher_table.h"
#include "rules/pack.h"

namespace tarnview::rules {

// One line per GPU process holding at least the rule's memory and, when the rule names
// processes, carrying one of those names.
std::vector<std::string> matchGPU(const std::vector<collectors::GPUProc>& apps, const Match& match);

// "gpu_process" against the evaluation's GPU compute processes.
MatchOutcome matchGPURule(const Match& match, Inventory& inventory);

}  // namespace tarnview::rules
