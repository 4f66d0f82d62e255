#pragma once

#include "rules/matcher_table.h"

namespace tarnview::rules {

// "path": each existing path named by the rule, with its size for a file or its entry count
// when the rule asks for a non-empty directory. Links and cloud placeholders are passed over.
MatchOutcome matchPath(const Match& match, Inventory& inventory);

// "dir_nonempty": each directory whose files (up to 20,000) add up to the rule's minimum.
MatchOutcome matchDirNonEmpty(const Match& match, Inventory& inventory);

// "file_contains": each small file that mentions one of the rule's words.
MatchOutcome matchFileContains(const Match& match, Inventory& inventory);

}  // namespace tarnview::rules
