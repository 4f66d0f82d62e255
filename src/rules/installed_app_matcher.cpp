/*
 * Finds installed applications by name fragment. The rule's names and the application names are
 * both lower-cased before comparison, while the evidence line keeps the original spelling.
 */
#include "rules/installed_app_matcher.h"

#include <algorithm>

#include "base/unicode/unicode.h"

namespace tarnview::rules {

std::vector<std::string> matchInstalledApp(const std::vector<collectors::InstalledApp>& apps,
                                           const Match& match) {
  // Lower-cased once here rather than for each application. If nothing remains in the list, no
  // application matches.
  std::vector<std::string> wanted;
  for (const std::string& name : match.DisplayNames) {
    // An empty fragment would be part of every name.
    if (!name.empty()) wanted.push_back(base::unicode::toLower(name));
  }
  std::vector<std::string> lines;
  for (const collectors::InstalledApp& app : apps) {
    const std::string name = base::unicode::toLower(app.DisplayName);
    // Stops at the first fragment found, so an application matching several still gets one line.
    const bool matched = std::ranges::any_of(
        wanted, [&](const std::string& fragment) { return name.find(fragment) != name.npos; });
    if (!matched) continue;
    const std::string location = app.Location.empty() ? "" : ", " + app.Location;
    lines.push_back(app.DisplayName + " " + app.Version + " (" + app.Scope + " install" + location +
                    ")");
  }
  return lines;
}

MatchOutcome matchInstalledAppRule(const Match& match, Inventory& inventory) {
  return {matchInstalledApp(inventory.installedApps(), match), ""};
}

}  // namespace tarnview::rules
