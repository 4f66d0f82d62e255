#pragma once

#include <expected>
#include <ostream>
#include <span>
#include <string>

#include "agent/command_streams.h"

namespace tarnview::agent {

struct ScanOptions {
  bool full = false;
};

// The scan options; when the arguments ask for help or hold an error, the texts are already
// written to err and the error value is the exit code.
std::expected<ScanOptions, int> parseScanOptions(std::span<const std::string> args,
                                                 std::ostream& err);

// The "scan" row of the command table.
int scanCommand(std::span<const std::string> args, const CommandStreams& streams);

}  // namespace tarnview::agent
