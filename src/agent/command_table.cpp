#include "agent/command_table.h"

#include <algorithm>
#include <optional>

#include "agent/enroll_command.h"
#include "agent/install/install_command.h"
#include "agent/install/setup_command.h"
#include "agent/run_command.h"
#include "agent/scan_command.h"
#include "agent/status_command.h"
#include "agent/version.h"

namespace tarnview::agent {
namespace {

int cmdVersion(std::span<const std::string>, const CommandStreams& streams) {
  streams.out << agentVersion << '\n';
  return 0;
}

// The scan options decide what cmdScan is asked to do.
int scanWithOptions(std::span<const std::string> args, const CommandStreams& streams) {
  const std::expected<ScanOptions, int> options = parseScanOptions(args, streams.err);
  if (!options) return options.error();
  cmdScan(options->full, streams);
  return 0;
}

// Without a command word the executable may be a downloaded setup that installs itself.
int runWithoutCommand(const CommandStreams& streams) {
  if (std::optional<int> setupExit = autoSetup(streams)) return *setupExit;
  writeUsage(streams.err);
  return 2;
}

}  // namespace

const std::vector<Command>& commandTable() {
  static const std::vector<Command> table = {
      {{"run"}, cmdRun},         {{"scan"}, scanWithOptions},
      {{"install"}, cmdInstall}, {{"uninstall"}, cmdUninstall},
      {{"enroll"}, cmdEnroll},   {{"status"}, cmdStatus},
      {{"setup"}, setupCommand}, {{"version", "--version", "-v"}, cmdVersion},
  };
  return table;
}

void writeUsage(std::ostream& err) {
  err << "usage: tarnview run | scan [--full] | install [--token T --server URL --group G] | "
         "uninstall [--purge] | enroll | status | version\n"
         "       (Windows: a downloaded Tarnview-Setup-<token>.exe installs itself when "
         "double-clicked)\n";
}

int runCommandLine(std::span<const std::string> args, const CommandStreams& streams) {
  if (args.empty()) return runWithoutCommand(streams);
  for (const Command& command : commandTable()) {
    if (std::ranges::find(command.words, args.front()) != command.words.end()) {
      return command.run(args.subspan(1), streams);
    }
  }
  writeUsage(streams.err);
  return 2;
}

}  // namespace tarnview::agent
