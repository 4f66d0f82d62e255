#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "collectors/process/look_schedule.h"

namespace tarnview::collectors {

// Why a process's modules could not be listed, carried by the error: the system's error code.
struct ModuleListingFailure {
  unsigned long code = 0;
};

struct ProcessModules {
  std::vector<std::string> paths;
  // The listing stopped before the end of the process's lists (loader_list.h): at
  // kModulesPerProcess, kModulePathBytesPerProcess, the end of its share of time, or a list that
  // leads back into itself or into memory that cannot be read.
  bool cut = false;
};

// The full paths of the modules loaded in the process, the 32-bit modules of a 32-bit process
// included, in its loader's order, read from its own loader lists until `share`. An error
// carrying a ModuleListingFailure when the process is not opened for reading (never, for the
// processes memory_read_guard_windows.h names) or its lists cannot be reached.
base::Result<ProcessModules> processModules(std::int64_t pid, const LookSchedule& schedule,
                                            LookSchedule::TimePoint share);

// Whether the failure is the process's own (access denied, gone, still starting, refused for
// reading) rather than the system's interface failing.
bool isProcessOwnFailure(const base::Error& error);

// Whether the process had passed the checks for reading its memory, the failure coming after
// them: only such a process may be handed to a tool that reads its modules.
bool passedReadingChecks(const base::Error& error);

}  // namespace tarnview::collectors
