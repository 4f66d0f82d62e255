#include "collectors/disk/expand_paths.h"
#include "collectors/software/desktop_entry.h"
#include "collectors/software/installed_apps.h"
#include "platform/output/process_logger.h"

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

// A machine has a few hundred launchers of a few KiB each; the machine's own come first, so
// that users' files cannot crowd them out.
constexpr std::size_t kDesktopEntryFiles = 4000;
constexpr std::size_t kDesktopEntryBytes = 32 << 20;

}  // namespace

std::vector<InstalledApp> InstalledApps(const std::vector<std::string>& homes) {
  InstalledAppList apps;
  DesktopEntryBudget budget{kDesktopEntryFiles, kDesktopEntryBytes};
  for (const std::string& dir : kMachineEntryDirs) {
    addDesktopEntries(dir, kMachineScope, apps, budget);
  }
  for (const std::string& dir : ExpandPaths(kUserEntryDirs, homes)) {
    addDesktopEntries(dir, kUserScope, apps, budget);
  }
  if (budget.spent) {
    platform::processLogger().log("installed applications cut: desktop entries past " +
                                  std::to_string(kDesktopEntryFiles) + " files or " +
                                  std::to_string(kDesktopEntryBytes >> 20) +
                                  " MiB were not read");
  }
  return apps.take();
}

}  // namespace tarnview::collectors
