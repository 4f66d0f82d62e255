/*
 * Turns the arguments of install and uninstall into option structs through the shared option
 * parser. Each function ties the fields of a local struct to option names, lets the parse fill
 * them, and returns the struct, or just an exit code when the outcome is not ok.
 */
#include "agent/install/install_options.h"

#include "base/option_parser.h"
#include "config/default_server.h"

namespace tarnview::agent {

std::expected<installOpts, int> parseInstallOpts(std::span<const std::string> args,
                                                 std::ostream& err) {
  // Has to exist before the set, which writes into its fields; an option not given leaves its
  // field at the default.
  installOpts options;
  base::OptionSet set("install");
  set.addString("token", options.Token, "enrollment token (written to config.json)");
  set.addString("server", options.Server,
                "console URL (default " + std::string(config::defaultServerURL) + ")");
  set.addString("group", options.Group, "device group");
  set.addBool("no-start", options.NoStart, "install but do not start the service");
  base::ParseResult parsed = set.parse(args, err);
  if (parsed.outcome != base::ParseOutcome::ok) return std::unexpected(parsed.exitCode());
  return options;
}

std::expected<uninstallOpts, int> parseUninstallOpts(std::span<const std::string> args,
                                                     std::ostream& err) {
  uninstallOpts options;
  base::OptionSet set("uninstall");
  set.addBool("purge", options.Purge, "also delete state, identity, config and logs");
  base::ParseResult parsed = set.parse(args, err);
  if (parsed.outcome != base::ParseOutcome::ok) return std::unexpected(parsed.exitCode());
  return options;
}

}  // namespace tarnview::agent
