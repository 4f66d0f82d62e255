#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Readers of the text files that Linux keeps for each process under /proc/<pid>/.
namespace tarnview::collectors {

struct ProcStat {
  std::string comm;  // the kernel's name of the process, at most 15 bytes
  int64_t ppid = 0;
};

// The name and parent of /proc/<pid>/stat: "<pid> (<comm>) <state> <ppid> ...". The name may
// hold spaces and parentheses, so it ends at the last ")".
std::optional<ProcStat> parseProcStat(std::string_view text);

// The effective user id from the "Uid:" line of /proc/<pid>/status.
std::optional<uint32_t> effectiveUid(std::string_view statusText);

// The command line from /proc/<pid>/cmdline, whose arguments end in NUL bytes: the arguments
// joined by spaces, trimmed.
std::string commandLineText(std::string_view cmdline);

// The executable's path from the target of /proc/<pid>/exe, without the " (deleted)" the
// kernel appends once the file has been replaced or removed (an upgraded server keeps
// running from the old file).
std::string executablePathOf(std::string_view exeLinkTarget);

// The short name of a process: the executable's file name when its path is known, else the
// kernel's name. That name is cut to 15 bytes, so a cut name is completed from the first
// argument's file name when that continues it.
std::string linuxProcessName(std::string_view executablePath, std::string_view comm,
                             std::string_view cmdline);

}  // namespace tarnview::collectors
