#pragma once

#include <expected>
#include <ostream>
#include <span>
#include <string>

#include "agent/command_streams.h"
#include "base/error.h"

namespace tarnview::agent {

struct ScanOptions {
  bool full = false;
};

// The scan options; when the arguments ask for help or hold an error, the texts are already
// written to err and the error value is the exit code.
std::expected<ScanOptions, int> parseScanOptions(std::span<const std::string> args,
                                                 std::ostream& err);

// One evaluation of the rule pack, printed as a JSON document; nothing is stored or sent.
// Fails, before anything is printed, when the configuration does not decode.
base::Status cmdScan(bool full, const CommandStreams& streams);

}  // namespace tarnview::agent
