/*
 * Caps the command line of each process record in place and then writes a single log line for all
 * the processes it shortened.
 */
#include "collectors/process/command_line_bound.h"

#include <string>

#include "collectors/process/process_ids_text.h"
#include "platform/output/process_logger.h"

namespace tarnview::collectors {
namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

void logCut(const std::vector<int64_t>& pids) {
  platform::processLogger().log(
      "processes: the command lines of " + std::to_string(pids.size()) +
      " processes were cut to their first " + std::to_string(kCommandLineBytes >> 10) +
      " KiB; the rest was left out (process " + processIdsText(pids) + ")");
}

}  // namespace

void boundCommandLines(std::vector<Process>& processes) {
  std::vector<int64_t> cut;
  for (Process& process : processes) {
    if (process.Args.size() <= kCommandLineBytes) continue;
    // The byte at end is the first one dropped. While it is a continuation byte its character
    // began earlier, so the cut moves back to that character's start.
    std::size_t end = kCommandLineBytes;
    while (end > 0 && isContinuationByte(process.Args[end])) --end;
    process.Args.resize(end);
    // resize alone keeps the old capacity, so a megabyte command line would go on holding its
    // memory.
    process.Args.shrink_to_fit();
    cut.push_back(process.PID);
  }
  if (!cut.empty()) logCut(cut);
}

}  // namespace tarnview::collectors
