/*
 * Prepares the standard streams and hands the arguments to runCommandLine, whose result becomes
 * the exit code. The terminal width is set only when stderr is a terminal, as 0 if unknown.
 */
#include <iostream>

#include "agent/command_table.h"
#include "platform/output/terminal.h"
#include "platform/processes/process_entry.h"

int main(int argc, char** argv) {
  tarnview::platform::useBinaryStandardStreams();
  tarnview::platform::writeConsolesAsText();
  std::vector<std::string> args = tarnview::platform::commandArguments(argc, argv);
  tarnview::agent::CommandStreams streams{std::cout, std::cerr};
  if (tarnview::platform::isTerminal(stderr)) {
    streams.errTerminalColumns = tarnview::platform::terminalColumns(stderr).value_or(0);
  }
  return tarnview::agent::runCommandLine(args, streams);
}
