#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "collectors/process/loaded_libs.h"
#include "rules/matcher_table.h"
#include "rules/pack.h"

namespace tarnview::rules {

// How long one "loaded_lib" rule may look into processes for their libraries.
inline constexpr std::chrono::seconds kLibraryLookBudget{15};

struct LoadedLibMatch {
  std::vector<std::string> lines;
  bool strong = false;  // a pattern listed among the strong libraries was found
};

// One line per process and pattern: the first module, in the order given, whose file name
// contains the pattern or whose path has the pattern right after a separator. Processes of the
// rule's runtimes are matched against every pattern, all others against the strong libraries
// only: an everyday program may well load torch, but one that loads libllama runs a model.
LoadedLibMatch matchLoadedLib(const std::vector<collectors::LoadedLib>& libs, const Match& match);

// "loaded_lib" against the modules of the evaluation's processes; a strong library confirms.
MatchOutcome matchLoadedLibRule(const Match& match, Inventory& inventory);

}  // namespace tarnview::rules
