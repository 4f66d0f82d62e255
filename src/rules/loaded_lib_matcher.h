#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "collectors/process/loaded_libs.h"
#include "rules/matcher_table.h"
#include "rules/pack.h"

namespace tarnview::rules {

// Processes whose modules one "loaded_lib" rule inspects, at most.
inline constexpr std::size_t kMaxLibProcesses = 40;

struct LoadedLibMatch {
  std::vector<std::string> lines;
  bool strong = false;  // a pattern listed among the strong libraries was found
};

// One line per process and pattern: the first module, in the order given, whose file name
// contains the pattern or whose path has the pattern right after a separator.
LoadedLibMatch matchLoadedLib(const std::vector<collectors::LoadedLib>& libs, const Match& match);

// "loaded_lib" against the modules of the evaluation's processes; a strong library confirms.
MatchOutcome matchLoadedLibRule(const Match& match, Inventory& inventory);

}  // namespace tarnview::rules
