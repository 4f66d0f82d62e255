#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agent/command_streams.h"

namespace tarnview::agent {

// A command receives the arguments after its word and returns the process exit code.
using CommandFunction = int (*)(std::span<const std::string> args, const CommandStreams& streams);

struct Command {
  std::vector<std::string_view> words;  // compared exactly: letter case matters, no prefixes
  CommandFunction run;
};

const std::vector<Command>& commandTable();

// The two usage lines, each ending in a line break.
void writeUsage(std::ostream& err);

// Runs the command named by the first argument; args exclude the program name.
int runCommandLine(std::span<const std::string> args, const CommandStreams& streams);

}  // namespace tarnview::agent
