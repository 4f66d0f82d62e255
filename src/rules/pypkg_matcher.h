#pragma once

#include <string>
#include <vector>

#include "rules/matcher_table.h"
#include "rules/pack.h"

namespace tarnview::rules {

// One line per site-packages directory holding any of the rule's packages: the directory,
// ": " and the names found, joined by ", ". The confidence is "likely" when a found name is
// one of the rule's strong packages, else empty.
MatchOutcome matchPyPkg(const std::vector<std::string>& sitePackagesDirs, const Match& match);

// "pypkg" against the evaluation's site-packages directories.
MatchOutcome matchPyPkgRule(const Match& match, Inventory& inventory);

}  // namespace tarnview::rules
