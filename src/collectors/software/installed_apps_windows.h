#pragma once

#include <cstddef>
#include <vector>

#include "collectors/software/installed_apps.h"

namespace tarnview::collectors {

// How much of the uninstall keys one inventory reads. Every user writes the uninstall key of
// their own hive: one with tens of thousands of entries, or values of megabytes, must not cost
// a scan minutes and memory.
struct UninstallBudget {
  // The first entries of each uninstall key, in registry order: of the machine's, of a user's.
  std::size_t entriesPerMachineKey = 0;
  std::size_t entriesPerUserKey = 0;
  std::size_t valueBytes = 0;     // a larger value, as stored, is not read at all
  std::size_t textBytes = 0;      // text of one inventory; reading stops once it is reached
};

// The uninstall entries of the machine's two views, then of each loaded user hive, read within
// `budget`; one log line for each uninstall key that was not read whole.
std::vector<InstalledApp> installedAppsWithin(const UninstallBudget& budget);

}  // namespace tarnview::collectors
