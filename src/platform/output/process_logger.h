#pragma once

#include "base/logger.h"
#include "platform/files/open_file.h"

namespace tarnview::platform {

// The logger the whole process writes through. It starts out writing to standard error with
// local-time prefixes; the daemon later points it at its log file and switches it to UTC.
base::Logger& processLogger();

base::Logger::Output standardErrorOutput();
// An output that appends each line to the file, which stays open as long as the output is used.
base::Logger::Output fileOutput(File file);

}  // namespace tarnview::platform
