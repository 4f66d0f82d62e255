#include "collectors/software/installed_apps_windows.h"

#include <algorithm>
#include <string>

#include "base/text/human_size.h"
#include "base/unicode/unicode.h"
#include "platform/output/process_logger.h"
#include "platform/windows/registry.h"

namespace tarnview::collectors {
namespace {

using platform::RegistryAccess;
using platform::RegistryKey;
using platform::RegistryRoot;

constexpr const char* kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kUninstallKey32 =
    "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Each view of a machine lists a few hundred programs and components, one with Visual Studio
// and several SDKs a couple of thousand; a user's hive holds only what was installed for that
// user, tens of programs. Each entry read costs a few registry queries (a quarter of a
// millisecond under Wine), so a user's key gets fewer. The longest value an entry needs is a
// path: at most 32,767 UTF-16 units with the terminator, 64 KiB. Real entries hold well under
// 1 KiB of text, so 5000 take a few MiB; 32 MiB bounds the whole inventory, however many hives
// are loaded.
constexpr UninstallBudget kUninstallBudget{
    .entriesPerMachineKey = 5000, .entriesPerUserKey = 1000, .valueBytes = 64 << 10,
    .textBytes = 32 << 20};

// What of one uninstall key was left out.
struct KeyCut {
  std::size_t entries = 0;      // subkeys the key holds
  std::size_t cap = 0;          // entries the budget lets be read
  std::size_t pastCap = 0;      // entries past the budget's first ones, never listed
  std::size_t largeValues = 0;  // values not read for their size
  std::size_t unread = 0;       // first entries not read once the text budget was spent

  bool any() const { return pastCap > 0 || largeValues > 0 || unread > 0; }
};

// Reads uninstall keys in turn, all from one budget, so that the keys read first (the
// machine's) cannot be crowded out by those read later (the users').
class UninstallReader {
 public:
  UninstallReader(const UninstallBudget& budget, InstalledAppList& apps)
      : budget_(budget), apps_(apps), textLeft_(budget.textBytes) {}

  void collect(RegistryRoot root, const std::string& path, std::string_view scope,
               std::size_t entriesPerKey) {
    auto uninstall = RegistryKey::open(root, path, RegistryAccess::QueryValuesAndListSubkeys);
    if (!uninstall) return;
    // Once the text budget is spent a key is only counted, for the log line.
    std::vector<std::string> names;
    if (textLeft_ > 0) names = uninstall->subkeyNames(entriesPerKey);
    KeyCut cut;
    cut.entries = std::max(uninstall->subkeyCount().value_or(0), names.size());
    cut.cap = entriesPerKey;
    cut.pastCap = cut.entries - std::min(cut.entries, entriesPerKey);
    if (textLeft_ == 0) cut.unread = cut.entries - cut.pastCap;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (textLeft_ == 0) {
        cut.unread += names.size() - i;
        break;
      }
      auto entry = RegistryKey::open(root, path + "\\" + names[i], RegistryAccess::QueryValues);
      if (!entry) continue;
      std::string name = text(*entry, "DisplayName", cut);
      std::string version = text(*entry, "DisplayVersion", cut);
      std::string location = text(*entry, "InstallLocation", cut);
      apps_.add(name, std::move(version), std::move(location), scope);
    }
    if (cut.any()) log(uninstall->path(), cut);
  }

 private:
  // A missing value, one that is not text or one too large to read reads as empty. The last
  // entry read may take the text past the budget by its own few values.
  std::string text(const RegistryKey& key, const std::string& name, KeyCut& cut) {
    auto value = key.readString(name, budget_.valueBytes);
    if (!value) {
      if (value.error().find<platform::RegistryValueTooLarge>() != nullptr) ++cut.largeValues;
      return {};
    }
    textLeft_ -= std::min(textLeft_, value->size());
    return std::move(*value);
  }

  void log(const std::string& path, const KeyCut& cut) const {
    std::string line =
        "installed applications cut at " + path + ": " + std::to_string(cut.entries) + " entries";
    if (cut.pastCap > 0) {
      line += "; " + std::to_string(cut.pastCap) + " past the first " +
              std::to_string(cut.cap) + " not read";
    }
    if (cut.unread > 0) {
      line += "; " + std::to_string(cut.unread) + " not read once " +
              base::HumanSize(static_cast<std::int64_t>(budget_.textBytes)) +
              " of values had been read";
    }
    if (cut.largeValues > 0) {
      line += "; " + std::to_string(cut.largeValues) + " values larger than " +
              base::HumanSize(static_cast<std::int64_t>(budget_.valueBytes)) + " not read";
    }
    platform::processLogger().log(line);
  }

  const UninstallBudget& budget_;
  InstalledAppList& apps_;
  std::size_t textLeft_;
};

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

std::vector<InstalledApp> installedAppsWithin(const UninstallBudget& budget) {
  InstalledAppList apps;
  UninstallReader reader(budget, apps);
  reader.collect(RegistryRoot::LocalMachine, kUninstallKey, kMachineScope,
                 budget.entriesPerMachineKey);
  reader.collect(RegistryRoot::LocalMachine, kUninstallKey32, kMachineScope,
                 budget.entriesPerMachineKey);
  for (const std::string& sid : userHives()) {
    reader.collect(RegistryRoot::Users, sid + "\\" + kUninstallKey, kUserScope,
                   budget.entriesPerUserKey);
  }
  return apps.take();
}

std::vector<InstalledApp> InstalledApps(const std::vector<std::string>&) {
  return installedAppsWithin(kUninstallBudget);
}

}  // namespace tarnview::collectors
