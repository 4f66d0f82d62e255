/*
 * Answers brew rules by looking up each formula under the given homes; hits become lines in the
 * rule's order and formulas not found are left out.
 */
#include "rules/brew_matcher.h"

#include "collectors/software/package_inventories.h"
#include "platform/files/path.h"

namespace tarnview::rules {

std::vector<std::string> matchBrew(const std::vector<std::string>& homes, const Match& match) {
  std::vector<std::string> lines;
  for (const std::string& formula : match.Formulas) {
    if (auto dir = collectors::BrewFormulaInstalled(homes, formula)) {
      // For a directory ending in Cellar/ollama the parent's last element is "Cellar", which gives
      // "Cellar/ollama".
      const std::string parent = platform::directoryOf(*dir);
      lines.push_back(std::string(platform::lastPathElement(platform::nativePathStyle(), parent)) +
                      "/" + formula);
    }
  }
  return lines;
}

MatchOutcome matchBrewRule(const Match& match, Inventory& inventory) {
  return {matchBrew(inventory.homes(), match), ""};
}

}  // namespace tarnview::rules
