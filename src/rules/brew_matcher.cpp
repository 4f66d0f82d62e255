#include "rules/brew_matcher.h"

#include "collectors/package_inventories.h"
#include "platform/path.h"

namespace tarnview::rules {
namespace {

std::string lastElement(const std::string& path) {
  const platform::PathStyle style = platform::nativePathStyle();
  std::size_t start = path.size();
  while (start > 0 && !platform::isPathSeparator(style, path[start - 1])) --start;
  return path.substr(start);
}

}  // namespace

std::vector<std::string> matchBrew(const std::vector<std::string>& homes, const Match& match) {
  std::vector<std::string> lines;
  for (const std::string& formula : match.Formulas) {
    if (auto dir = collectors::BrewFormulaInstalled(homes, formula)) {
      lines.push_back(lastElement(platform::directoryOf(*dir)) + "/" + formula);
    }
  }
  return lines;
}

MatchOutcome matchBrewRule(const Match& match, Inventory& inventory) {
  return {matchBrew(inventory.homes(), match), ""};
}

}  // namespace tarnview::rules
