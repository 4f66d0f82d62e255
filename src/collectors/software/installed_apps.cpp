/*
 * Keeps the first entry offered for each pair of scope and trimmed name, in the order offered.
 */
#include "collectors/software/installed_apps.h"

#include "base/unicode/unicode.h"

namespace tarnview::collectors {

void InstalledAppList::add(std::string_view displayName, std::string version, std::string location,
                           std::string_view scope) {
  const std::string_view name = base::unicode::trimSpace(displayName);
  if (name.empty()) return;
  std::string key = std::string(scope) + "|" + std::string(name);
  // A repeat is dropped whole: its version and location do not fill gaps in the first entry.
  if (!seen_.insert(std::move(key)).second) return;
  apps_.push_back({std::string(name), std::move(version), std::move(location), std::string(scope)});
}

}  // namespace tarnview::collectors
