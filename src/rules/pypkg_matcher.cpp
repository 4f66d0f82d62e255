/*
 * Looks for a rule's packages in each site-packages directory and raises the confidence when a
 * strong one turns up.
 */
#include "rules/pypkg_matcher.h"

#include <algorithm>

#include "collectors/software/package_inventories.h"

namespace tarnview::rules {

MatchOutcome matchPyPkg(const std::vector<std::string>& sitePackagesDirs, const Match& match) {
  MatchOutcome outcome;
  // Kept across all directories and never reset, so one strong package anywhere makes the whole
  // outcome "likely", even if later directories hold only general ones.
  bool strong = false;
  for (const std::string& dir : sitePackagesDirs) {
    const std::vector<std::string> found = collectors::PyPackagesInstalled(dir, match.Packages);
    if (found.empty()) continue;
    std::string line = dir + ": ";
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (i > 0) line += ", ";
      line += found[i];
      strong = strong || std::ranges::find(match.Strong, found[i]) != match.Strong.end();
    }
    outcome.lines.push_back(std::move(line));
  }
  if (strong) outcome.confidence = "likely";
  return outcome;
}

MatchOutcome matchPyPkgRule(const Match& match, Inventory& inventory) {
  return matchPyPkg(inventory.sitePackagesDirs(), match);
}

}  // namespace tarnview::rules
