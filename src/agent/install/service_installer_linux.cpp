#include "agent/install/service_installer.h"
#include "agent/install/state_purge.h"
#include "agent/install/systemctl_linux.h"
#include "agent/install/systemd_unit_linux.h"
#include "agent/install/unit_state_linux.h"
#include "config/state_dirs.h"
#include "platform/files/directory_creation.h"
#include "platform/files/directory_listing.h"
#include "platform/files/open_file.h"
#include "platform/files/same_path.h"
#include "platform/files/tree_removal.h"
#include "platform/files/whole_file.h"
#include "platform/processes/elevation.h"
#include "platform/processes/executable.h"

namespace tarnview::agent {
namespace {

constexpr const char* kNotRoot = "run as root (for example with sudo)";
const std::string kUnit(kUnitName);
const std::string kUnitFile(kUnitFilePath);
const std::string kInstallDir(kLinuxInstallDir);
const std::string kInstalledExe(kLinuxInstalledExe);

bool unitFileExists() { return platform::statNoFollow(kUnitFile).has_value(); }

bool packagedUnitFileExists() {
  return platform::statNoFollow(std::string(kPackagedUnitFilePath)).has_value();
}

// The new program is staged beside the installed one and renamed over it, so a running agent's
// file is replaced whole and never written in place; the running agent keeps its old copy open.
base::Status placeExecutable(const std::string& running) {
  if (base::Status made = platform::createDirectories(kInstallDir, 0755); !made) {
    return base::fail(base::Error::wrap("create " + kInstallDir, made.error()));
  }
  if (platform::samePath(running, kInstalledExe)) return {};
  const std::string staged = kInstalledExe + ".new";
  if (base::Status copied = platform::copyFile(running, staged); !copied) {
    return base::fail(base::Error::wrap("stage binary", copied.error()));
  }
  if (base::Status renamed = platform::renameReplacing(staged, kInstalledExe); !renamed) {
    return base::fail(base::Error::wrap("replace binary", renamed.error()));
  }
  return {};
}

base::Status writeUnitFile() {
  if (base::Status written = platform::writeFileAtomic(kUnitFile, systemdUnitText(), 0644);
      !written) {
    return base::fail(base::Error::wrap("write unit file", written.error()));
  }
  return {};
}

// A restart rather than a start, so that a reinstall replaces an agent that is running. Without
// a start an old agent is stopped all the same, leaving the new one installed and stopped.
base::Status enableAndStart(const Systemctl& systemctl, bool start) {
  if (base::Status reloaded = systemctl.call({"daemon-reload"}); !reloaded) return reloaded;
  if (base::Status enabled = systemctl.call({"enable", kUnit}); !enabled) return enabled;
  if (!start) {
    (void)systemctl.call({"stop", kUnit});
    return {};
  }
  if (base::Status started = systemctl.call({"restart", kUnit}); !started) {
    return base::fail(base::Error::wrap("start service", started.error()));
  }
  return {};
}

// Stops, disables and removes the unit. A unit that cannot be disabled stays with its file, and
// nothing further is removed.
base::Status removeUnit(const Systemctl& systemctl) {
  if (!unitFileExists()) return {};
  (void)systemctl.call({"stop", kUnit});
  if (base::Status disabled = systemctl.call({"disable", kUnit}); !disabled) {
    return base::fail(base::Error::wrap("disable service", disabled.error()));
  }
  if (base::Status removed = platform::removeFile(kUnitFile); !removed) return removed;
  return systemctl.call({"daemon-reload"});
}

}  // namespace

base::Status platformInstall(const installOpts& options) {
  if (!platform::IsRoot()) return base::fail(kNotRoot);
  base::Result<Systemctl> systemctl = Systemctl::locate();
  if (!systemctl) return base::fail(systemctl.error());
  base::Result<std::string> running = platform::executablePath();
  if (!running) return base::fail(running.error());
  if (base::Status placed = placeExecutable(*running); !placed) return placed;
  if (base::Status written = writeUnitFile(); !written) return written;
  return enableAndStart(*systemctl, !options.NoStart);
}

base::Status platformUninstall(bool purge) {
  if (!platform::IsRoot()) return base::fail(kNotRoot);
  base::Result<Systemctl> systemctl = Systemctl::locate();
  if (!systemctl) return base::fail(systemctl.error());
  // The package's files are dpkg's: removing them here would leave its unit enabled and
  // running a program that is gone.
  if (packagedUnitFileExists()) {
    return base::fail("installed by the tarnview package: remove it with the package manager");
  }
  if (base::Status removed = removeUnit(*systemctl); !removed) return removed;
  // Run from the installed file, the program directory stays, as it does on Windows.
  base::Result<std::string> running = platform::executablePath();
  if (!running || !platform::samePath(*running, kInstalledExe)) platform::removeTree(kInstallDir);
  // The state directory is root's; its removal follows no link that may have been put in it.
  if (purge) return purgeStateDirectory(config::programDataDir());
  return {};
}

std::string serviceStatus() {
  if (!platform::IsRoot()) return "unknown (not elevated)";
  base::Result<Systemctl> systemctl = Systemctl::locate();
  if (!systemctl) return "unknown (no systemd)";
  if (!unitFileExists() && !packagedUnitFileExists()) return "not installed";
  base::Result<std::string> shown =
      systemctl->query({"show", "-p", std::string(kUnitStateProperties), kUnit});
  if (!shown) return "installed";
  return serviceStateWord(*shown);
}

}  // namespace tarnview::agent
