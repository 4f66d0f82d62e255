#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/inventory.h"
#include "rules/pack.h"

namespace tarnview::rules {

struct MatchOutcome {
  std::vector<std::string> lines;
  std::string confidence;  // replaces the rule's confidence for this detection when non-empty
};

using Matcher = MatchOutcome (*)(const Match& match, Inventory& inventory);

// The matcher of a match type. Unknown types give nullopt. "file_magic" is known but has no
// matcher: the evaluation gathers those rules for one walk of the disk.
std::optional<Matcher> findMatcher(std::string_view type);

inline constexpr std::string_view kFileMagicType = "file_magic";

}  // namespace tarnview::rules
