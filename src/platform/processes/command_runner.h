#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/mebibytes.h"

namespace tarnview::platform {

using Deadline = std::chrono::steady_clock::time_point;

// At most this much of a tool's output is kept; the rest is read and dropped.
inline constexpr std::int64_t kCommandOutputLimit = 8 * base::kMiB;

// What a run of an outside tool gave: its output trimmed of white space and, beside it, why the
// run failed (it could not start, exited with a code other than 0, or was killed at the
// deadline). The output is kept in every case.
struct CommandResult {
  std::string output;
  std::optional<base::Error> error;
  // The tool printed more than kCommandOutputLimit bytes; output holds only their start.
  bool cut = false;
};

// Runs executable (an absolute path) with arguments, its window hidden and only its standard
// output captured; the child is killed at the deadline. An environment, when given, is the
// child's whole environment as "NAME=value" entries; otherwise it inherits ours. Blocks until the
// child has ended and its output is read, or for at most 5 seconds after the child ended when a
// grandchild holds the output open. Safe to call from several threads.
CommandResult runEnv(Deadline deadline, const std::optional<std::vector<std::string>>& environment,
                     const std::string& executable, const std::vector<std::string>& arguments);

// runEnv with the inherited environment.
CommandResult run(Deadline deadline, const std::string& executable,
                  const std::vector<std::string>& arguments);

}  // namespace tarnview::platform
