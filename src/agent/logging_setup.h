#pragma once

#include <cstdint>
#include <string>

#include "base/logger.h"
#include "config/config.h"

namespace tarnview::agent {

// A log file larger than this is moved aside to "agent.log.1" when the daemon starts.
inline constexpr std::int64_t kLogRotationBytes = 5 * 1024 * 1024;

// Points the process logger at agent.log in the configuration's log directory, alone and with
// UTC prefixes; on standard error with local prefixes when the file cannot be opened. True when
// the lines go to the file.
bool setupLogging(const config::Config& config);
// setupLogging for any logger; `fallback` stands for standard error.
bool setupLoggingIn(base::Logger& logger, base::Logger::Output fallback, const std::string& logDir);

}  // namespace tarnview::agent
