#include <iostream>

#include "agent/command_table.h"
#include "platform/process_entry.h"

int main(int argc, char** argv) {
  tarnview::platform::useBinaryStandardStreams();
  tarnview::platform::writeConsolesAsText();
  std::vector<std::string> args = tarnview::platform::commandArguments(argc, argv);
  return tarnview::agent::runCommandLine(args, {std::cout, std::cerr});
}
