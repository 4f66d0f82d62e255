#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agent/command_result.h"
#include "agent/command_streams.h"

namespace tarnview::agent {

// A command receives the arguments after its word.
using CommandFunction = CommandResult (*)(std::span<const std::string> args,
                                          const CommandStreams& streams);

// Writes a command's option summary to out.
using HelpFunction = void (*)(std::ostream& out);

struct Command {
  std::vector<std::string_view> words;  // compared exactly: letter case matters, no prefixes
  CommandFunction run;
  std::string_view help;              // what the command does, for a command without options
  HelpFunction optionHelp = nullptr;  // the option summary, for a command with options
};

// Whether the word asks for help: "-h", "-help" or "--help".
bool isHelpWord(std::string_view word);

const std::vector<Command>& commandTable();

// The exit code of a command's result; an error is first written to the error stream as a log
// line, its credentials masked, and gives 1.
int exitCodeOf(const CommandResult& result, const CommandStreams& streams);

// The two usage lines, each ending in a line break.
void writeUsage(std::ostream& out);

// Runs the command named by the first argument; args exclude the program name. A help word
// after the command word prints that command's help to standard output and runs nothing: an
// administrator who asks a command what it does must never have it install or enrol. A help
// word or "help" alone prints the usage to standard output.
int runCommandLine(std::span<const std::string> args, const CommandStreams& streams);

}  // namespace tarnview::agent
