/*
 * Takes the install and uninstall commands from their arguments to an exit code or an error.
 * doInstall checks privilege and service manager before it touches the disk, then secures the
 * state directory, writes config.json into it and installs the service last, so a service that
 * starts at once finds its configuration. The first failing step ends the run with its name put
 * before the cause, and what earlier steps wrote stays in place.
 */
#include "agent/install/install_command.h"

#include "agent/install/install_config.h"
#include "agent/install/install_precondition.h"
#include "agent/install/service_installer.h"
#include "config/config_file.h"
#include "config/state_dirs.h"
#include "platform/files/path.h"
#include "platform/processes/elevation.h"
#include "platform/state_protection/state_dir_security.h"
#include "platform/state_protection/state_file_names.h"

namespace tarnview::agent {
namespace {

// NoStart does not count: an install with no other option leaves config.json as it is and does not
// create one with defaults.
bool carriesConfiguration(const installOpts& options) {
  return !options.Token.empty() || !options.Server.empty() || !options.Group.empty();
}

}  // namespace

base::Status doInstall(const installOpts& options, std::ostream& out) {
  if (!platform::IsRoot())
    return base::fail("install must run as root / an elevated administrator");
  if (base::Status ready = checkServiceManager(); !ready) {
    return base::fail(base::Error::wrap("install", ready.error()));
  }
  const std::string stateDir = config::programDataDir();
  if (base::Status secured = platform::secureStateDir(stateDir); !secured) {
    return base::fail(base::Error::wrap("secure state dir", secured.error()));
  }
  if (carriesConfiguration(options)) {
    const std::string path = platform::joinPath(stateDir, platform::kConfigFileName);
    // The old file is read before WriteConfigFile replaces it, since values not given now are
    // taken from it.
    const config::Config cfg = installedConfiguration(options, existingConfiguration(path));
    if (base::Status written = config::WriteConfigFile(path, cfg); !written) {
      return base::fail(base::Error::wrap("write config", written.error()));
    }
    out << "wrote " << path << '\n';
  }
  if (base::Status installed = platformInstall(options); !installed) {
    return base::fail(base::Error::wrap("install", installed.error()));
  }
  out << "Tarn View agent installed" << (options.NoStart ? " (not started)" : " and started")
      << '\n'
      << std::flush;
  return {};
}

CommandResult cmdInstall(std::span<const std::string> args, const CommandStreams& streams) {
  const std::expected<installOpts, int> options = parseInstallOpts(args, streams.err);
  // A parse that yields no options ends with its exit code, while a failed install below hands on
  // an error; CommandResult takes either.
  if (!options) return options.error();
  if (base::Status installed = doInstall(*options, streams.out); !installed) {
    return base::fail(installed.error());
  }
  return 0;
}

CommandResult cmdUninstall(std::span<const std::string> args, const CommandStreams& streams) {
  const std::expected<uninstallOpts, int> options = parseUninstallOpts(args, streams.err);
  if (!options) return options.error();
  // There is no privilege check here because platformUninstall makes its own before it removes
  // anything.
  if (base::Status removed = platformUninstall(options->Purge); !removed) {
    return base::fail(base::Error::wrap("uninstall", removed.error()));
  }
  streams.out << "Tarn View agent removed\n" << std::flush;
  return 0;
}

}  // namespace tarnview::agent
