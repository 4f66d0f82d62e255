#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tarnview::platform {

struct ChildCommand {
  std::string executable;  // an absolute path; the PATH variable is never searched
  std::vector<std::string> arguments;
  // When set, the child's whole environment as "NAME=value" entries; otherwise it inherits ours.
  std::optional<std::vector<std::string>> environment;
};

// How a child that was started came to an end.
struct ChildEnd {
  enum class Kind { Exited, Signalled, KilledAtDeadline };
  Kind kind = Kind::Exited;
  long long code = 0;  // the exit code, or the signal number
};

// Receives the child's standard output as it arrives.
using OutputSink = std::function<void(std::string_view chunk)>;

// Runs a child with its window hidden, standard input from the null device, standard error
// discarded and standard output passed to sink. The child is killed when the deadline passes.
// Once it has ended, its output is read for at most `grace` more, since a grandchild may still
// hold the stream open; then the stream is closed. Fails only when the child cannot be started
// or waited for.
base::Result<ChildEnd> runChild(const ChildCommand& command,
                                std::chrono::steady_clock::time_point deadline,
                                std::chrono::milliseconds grace, const OutputSink& sink);

}  // namespace tarnview::platform
