/*
 * Passes argv on as it is and leaves the streams alone, since Linux does not translate line ends.
 */
#include "platform/processes/process_entry.h"

namespace tarnview::platform {

std::vector<std::string> commandArguments(int argc, char** argv) {
  // With no program name to skip, argv + 1 would lie past argv + argc.
  if (argc < 1) return {};
  return {argv + 1, argv + argc};
}

void useBinaryStandardStreams() {}

void writeConsolesAsText() {}

}  // namespace tarnview::platform
