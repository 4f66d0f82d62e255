#pragma once

#include <string>
#include <vector>

#include "rules/matcher_table.h"
#include "rules/pack.h"

namespace tarnview::rules {

// One line per installed formula of the rule: the cellar's own name, "/" and the formula
// ("Cellar/ollama").
std::vector<std::string> matchBrew(const std::vector<std::string>& homes, const Match& match);

// "brew" over the evaluation's homes.
MatchOutcome matchBrewRule(const Match& match, Inventory& inventory);

}  // namespace tarnview::rules
