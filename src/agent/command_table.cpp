/*
 * Turns the arguments after the program's name into one command's run and an exit code. The first
 * word is looked up in a static table, help requests are answered before any command starts, and
 * the remaining arguments go to the command's function. Its result is then reduced to a number:
 * the command's own code, or 1 after a redacted error line. A first word that no command has gives
 * the usage text and 2, as does an empty command line that the automatic setup does not take up.
 */
#include "agent/command_table.h"

#include <algorithm>
#include <optional>
#include <string>

#include "agent/enroll_command.h"
#include "agent/install/install_command.h"
#include "agent/install/install_options.h"
#include "agent/install/setup_command.h"
#include "agent/redact.h"
#include "agent/run_command.h"
#include "agent/scan_command.h"
#include "agent/status_command.h"
#include "agent/version.h"
#include "base/logger.h"
#include "platform/local_time.h"
#include "rules/rule_store.h"

namespace tarnview::agent {
namespace {

// Scripts read the version as the whole of standard output; a test build says what it is aside.
CommandResult cmdVersion(std::span<const std::string>, const CommandStreams& streams) {
  streams.out << agentVersion << '\n';
  if (rules::trustsTestKey()) {
    streams.err << "warning: this build trusts the repository's test rule-signing key; never ship "
                   "it\n";
  }
  return 0;
}

// The scan options decide what cmdScan is asked to do.
CommandResult scanWithOptions(std::span<const std::string> args, const CommandStreams& streams) {
  const std::expected<ScanOptions, int> options = parseScanOptions(args, streams.err);
  // The parser's error is an exit code, not an error text, so it is returned as an ordinary result
  // and exitCodeOf passes it on without adding an error line.
  if (!options) return options.error();
  if (base::Status scanned = cmdScan(options->full, streams); !scanned) {
    // A failed scan does go back as an error, which exitCodeOf prints and turns into 1.
    return base::fail(scanned.error());
  }
  return 0;
}



// Without a command word the executable may be a downloaded setup that installs itself.
int runWithoutCommand(const CommandStreams& streams) {
  // An empty optional means that no setup took over, and only then is the missing command treated
  // as a usage mistake.
  if (std::optional<int> setupExit = autoSetup(streams)) return *setupExit;
  writeUsage(streams.err);
  return 2;
}

// The option commands' help is their option summary.
template <class Options>
void optionSummary(std::ostream& out,
                   std::expected<Options, int> (*parse)(std::span<const std::string>,
                                                        std::ostream&)) {
  // The parser is run on a lone "-h" with out in place of its error stream, so the summary lands
  // where the caller wants it. The help text thus comes from the same option definitions that
  // parse real arguments.
  const std::string help[] = {"-h"};
  (void)parse(std::span<const std::string>(help), out);
}

void scanHelp(std::ostream& out) { optionSummary(out, parseScanOptions); }
void installHelp(std::ostream& out) { optionSummary(out, parseInstallOpts); }
void uninstallHelp(std::ostream& out) { optionSummary(out, parseUninstallOpts); }

constexpr std::string_view kRunHelp =
    "usage: tarnview run\n"
    "  Runs the agent in the foreground: enrols the device, then scans and reports on its\n"
    "  cadence until stopped. The installed service runs the same.\n";
constexpr std::string_view kEnrollHelp =
    "usage: tarnview enroll\n"
    "  Enrols this device with the console named in the configuration, using its\n"
    "  enrollment token, and stores the device's identity.\n";
constexpr std::string_view kStatusHelp =
    "usage: tarnview status\n"
    "  Shows the service's state, where the configuration comes from, and the last\n"
    "  cycle's outcome.\n";
constexpr std::string_view kSetupHelp =
    "usage: tarnview setup\n"
    "  Installs the agent as a service with the enrollment token in this file's name, or\n"
    "  one typed in, asking for administrator rights where needed.\n";
constexpr std::string_view kVersionHelp =
    "usage: tarnview version\n"
    "  Prints the agent's version.\n";

}  // namespace

// The bare word "help" is left out on purpose of this test: runCommandLine accepts it only as the
// first word, so "help" as a later argument still reaches the command.
bool isHelpWord(std::string_view word) {
  return word == "-h" || word == "-help" || word == "--help";
}

// Built on the first call and kept until the program ends, so references to its entries stay
// valid. An entry carries either a fixed help text or, with that left empty, a function that
// prints its option summary; runCommandLine relies on one of the two being there.
const std::vector<Command>& commandTable() {
  static const std::vector<Command> table = {
      {{"run"}, cmdRun, kRunHelp},
      {{"scan"}, scanWithOptions, {}, scanHelp},
      {{"install"}, cmdInstall, {}, installHelp},
      {{"uninstall"}, cmdUninstall, {}, uninstallHelp},
      {{"enroll"}, cmdEnroll, kEnrollHelp},
      {{"status"}, cmdStatus, kStatusHelp},
      {{"setup"}, setupCommand, kSetupHelp},
      {{"version", "--version", "-v"}, cmdVersion, kVersionHelp},
  };
  return table;
}

// The error line in the logger's form, so that it reads as the agent's other lines do.
int exitCodeOf(const CommandResult& result, const CommandStreams& streams) {
  if (result) return *result;
  base::Logger log([&streams](std::string_view line) { streams.err << line << std::flush; },
                   std::chrono::system_clock::now, platform::localTime);
  // Redaction comes before logging because an error's text can quote a URL with its password.
  log.log(redactErr(result.error()).text());
  return 1;
}

void writeUsage(std::ostream& out) {
  out << "usage: tarnview run | scan [--full] | install [--token T --server URL --group G] | "
         "uninstall [--purge] | enroll | status | version\n"
         "       (Windows: a downloaded Tarnview-Setup-<token>.exe installs itself when "
         "double-clicked)\n";
}

int runCommandLine(std::span<const std::string> args, const CommandStreams& streams) {
  // This test has to come first, since front() on an empty span is undefined.
  if (args.empty()) return runWithoutCommand(streams);
  if (isHelpWord(args.front()) || args.front() == "help") {
    writeUsage(streams.out);
    return 0;
  }
  for (const Command& command : commandTable()) {
    // A command may have several words: "version", "--version" and "-v" all lead to the same
    // entry.
    if (std::ranges::find(command.words, args.front()) == command.words.end()) continue;
    const std::span<const std::string> rest = args.subspan(1);
    // A help word anywhere after the command wins over running it: "install --token T -h" prints
    // the summary and installs nothing. This also holds where the word was meant as an option's
    // value.
    if (std::ranges::any_of(rest, [](const std::string& arg) { return isHelpWord(arg); })) {
      if (command.optionHelp != nullptr) {
        command.optionHelp(streams.out);
      } else {
        streams.out << command.help;
      }
      return 0;
    }
    return exitCodeOf(command.run(rest, streams), streams);
  }
  // Unlike requested help, which goes to standard output with 0, the usage text for an unknown
  // command goes to the error stream.
  writeUsage(streams.err);
  return 2;
}

}  // namespace tarnview::agent
