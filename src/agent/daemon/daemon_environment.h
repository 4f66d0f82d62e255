#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "agent/daemon/console_link.h"
#include "agent/daemon/daemon_clock.h"
#include "agent/daemon/pack_store.h"
#include "agent/daemon/scanner.h"
#include "agent/status_file.h"
#include "base/error.h"
#include "base/logger.h"
#include "config/config.h"
#include "config/load.h"

namespace tarnview::agent {

// Everything the daemon loop reaches outside itself. The machine's own for a real run; tests
// replace the parts that would touch the machine, the network or real time.
struct DaemonEnvironment {
  base::Logger& log;
  DaemonClock& clock;
  Scanner& scanner;
  std::function<std::string()> defaultStateDir;
  // An error when the state directory cannot be protected, "not elevated" included.
  std::function<base::Status(const std::string& stateDir)> stateDirUsable;
  std::function<config::LoadResult()> loadConfig;
  // True when the log now goes to its file rather than standard error.
  std::function<bool(const config::Config&)> setupLogging;
  std::function<base::Result<std::unique_ptr<ConsoleLink>>(const config::Config&)> connect;
  std::function<void(const config::Config&)> stashPolicyToken;
  std::function<void()> clearEnrollmentToken;
  PackStore packs;
  std::function<void(const std::string& stateDir, const StatusRecord&)> writeStatus;
  // Tells a failed start where an administrator looks when the log file is what failed or is
  // not at hand; `logFile` says whether the log already went to its file.
  std::function<void(std::string_view message, bool logFile)> reportStartFailure;
  // What the program that runs the daemon has to say about how it runs it (the Windows
  // service's memory limit), logged after the start line.
  std::vector<std::string> startNotes;
};

// The machine's own environment, logging through the process logger.
DaemonEnvironment machineDaemonEnvironment();

}  // namespace tarnview::agent
