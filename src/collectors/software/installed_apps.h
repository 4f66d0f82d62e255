#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tarnview::collectors {

// One program registered with the system as installed.
struct InstalledApp {
  std::string DisplayName;  // trimmed, never empty
  std::string Version;      // may be empty
  std::string Location;     // the install directory; may be empty
  std::string Scope;        // "machine" or "user"

  bool operator==(const InstalledApp&) const = default;
};

inline constexpr std::string_view kMachineScope = "machine";
inline constexpr std::string_view kUserScope = "user";

// The list of one collection, in the order entries are offered. A program registered in more
// than one place of the same scope is listed once, as first offered.
class InstalledAppList {
 public:
  // Skips the entry when its trimmed name is empty or already listed for the scope.
  void add(std::string_view displayName, std::string version, std::string location,
           std::string_view scope);
  std::vector<InstalledApp> take() { return std::move(apps_); }

 private:
  std::vector<InstalledApp> apps_;
  std::unordered_set<std::string> seen_;  // scope, "|", display name
};

// The programs registered on this machine: on Windows the uninstall keys of the machine and
// of every loaded user hive; elsewhere the desktop entries of the system and of each home.
// Unreadable sources contribute nothing.
std::vector<InstalledApp> InstalledApps(const std::vector<std::string>& homes);

}  // namespace tarnview::collectors
