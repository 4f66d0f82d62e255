#pragma once

#include <vector>

#include "collectors/process/process.h"

namespace tarnview::collectors {

// The processes running now. A source that fails gives an empty or partial list, never an
// error.
std::vector<Process> CollectProcesses();

}  // namespace tarnview::collectors
