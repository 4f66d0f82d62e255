#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnview::collectors {

// Process ids for a log line: the first ten, comma-separated, then ", ..." when there are more,
// so that a line about thousands of processes stays one line.
std::string processIdsText(const std::vector<int64_t>& pids);

}  // namespace tarnview::collectors
