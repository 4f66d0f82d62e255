#pragma once

#include <optional>
#include <ostream>

namespace tarnview::agent {

// Where a command writes: the process's standard output and error, or string streams in tests.
struct CommandStreams {
  std::ostream& out;
  std::ostream& err;
  // Set when err is a terminal that a person watches: its width in columns, 0 when unknown.
  std::optional<int> errTerminalColumns;
};

}  // namespace tarnview::agent
