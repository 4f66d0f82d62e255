#pragma once

#include <ostream>

namespace tarnview::agent {

// Where a command writes: the process's standard output and error, or string streams in tests.
struct CommandStreams {
  std::ostream& out;
  std::ostream& err;
};

}  // namespace tarnview::agent
