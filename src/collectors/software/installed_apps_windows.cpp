#include <string>

#include "base/unicode/unicode.h"
#include "collectors/software/installed_apps.h"
#include "platform/windows/registry.h"

namespace tarnview::collectors {
namespace {

using platform::RegistryAccess;
using platform::RegistryKey;
using platform::RegistryRoot;

constexpr const char* kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kUninstallKey32 =
    "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// A missing value, or one that is not text, reads as empty.
std::string textValue(const RegistryKey& key, const std::string& name) {
  return key.readString(name).value_or("");
}

void collectUninstallKey(RegistryRoot root, const std::string& path, std::string_view scope,
                         InstalledAppList& apps) {
  auto uninstall = RegistryKey::open(root, path, RegistryAccess::QueryValuesAndListSubkeys);
  if (!uninstall) return;
  for (const std::string& name : uninstall->subkeyNames()) {
    auto entry = RegistryKey::open(root, path + "\\" + name, RegistryAccess::QueryValues);
    if (!entry) continue;
    apps.add(textValue(*entry, "DisplayName"), textValue(*entry, "DisplayVersion"),
             textValue(*entry, "InstallLocation"), scope);
  }
}

// Whether a subkey of HKEY_USERS is no user's hive: a hive's "_Classes" companion or the default
// profile. Key names ignore letter case (Wine lists ".Default").
bool belongsToNoUser(std::string_view name) {
  constexpr std::string_view kClassesSuffix = "_Classes";
  return base::unicode::equalFold(name, ".DEFAULT") ||
         (name.size() >= kClassesSuffix.size() &&
          base::unicode::equalFold(name.substr(name.size() - kClassesSuffix.size()),
                                   kClassesSuffix));
}

// The security identifiers of the loaded user hives.
std::vector<std::string> userHives() {
  std::vector<std::string> names;
  {
    auto users = RegistryKey::open(RegistryRoot::Users, "", RegistryAccess::ListSubkeys);
    if (!users) return {};
    names = users->subkeyNames();
  }
  std::erase_if(names, belongsToNoUser);
  return names;
}

}  // namespace

std::vector<InstalledApp> InstalledApps(const std::vector<std::string>&) {
  InstalledAppList apps;
  collectUninstallKey(RegistryRoot::LocalMachine, kUninstallKey, kMachineScope, apps);
  collectUninstallKey(RegistryRoot::LocalMachine, kUninstallKey32, kMachineScope, apps);
  for (const std::string& sid : userHives()) {
    collectUninstallKey(RegistryRoot::Users, sid + "\\" + kUninstallKey, kUserScope, apps);
  }
  return apps.take();
}

}  // namespace tarnview::collectors
