#include "collectors/disk/expand_paths.h"
#include "collectors/software/desktop_entry.h"
#include "collectors/software/installed_apps.h"

namespace tarnview::collectors {
namespace {

// Launchers of system packages and of system-wide Flatpak installations.
const std::vector<std::string> kMachineEntryDirs = {
    "/usr/share/applications",
    "/usr/local/share/applications",
    "/var/lib/flatpak/exports/share/applications",
};

// Launchers a user installed for themselves, Flatpak's per-user installations among them.
const std::vector<std::string> kUserEntryDirs = {
    "~/.local/share/applications",
    "~/.local/share/flatpak/exports/share/applications",
};

}  // namespace

std::vector<InstalledApp> InstalledApps(const std::vector<std::string>& homes) {
  InstalledAppList apps;
  for (const std::string& dir : kMachineEntryDirs) addDesktopEntries(dir, kMachineScope, apps);
  for (const std::string& dir : ExpandPaths(kUserEntryDirs, homes)) {
    addDesktopEntries(dir, kUserScope, apps);
  }
  return apps.take();
}

}  // namespace tarnview::collectors
