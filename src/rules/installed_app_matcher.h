#pragma once

#include <string>
#include <vector>

#include "collectors/software/installed_apps.h"
#include "rules/matcher_table.h"
#include "rules/pack.h"

namespace tarnview::rules {

// One line per installed application whose name contains any of the rule's display names,
// ignoring letter case: "<name> <version> (<scope> install[, <location>])".
std::vector<std::string> matchInstalledApp(const std::vector<collectors::InstalledApp>& apps,
                                           const Match& match);

// "installed_app" against the evaluation's installed applications.
MatchOutcome matchInstalledAppRule(const Match& match, Inventory& inventory);

}  // namespace tarnview::rules
