#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "collectors/host/sys_info.h"
#include "rules/inventory_source.h"
#include "rules/matcher_table.h"
#include "rules/pack.h"
#include "rules/scan_result.h"

namespace tarnview::rules {

struct EvalOptions {
  bool Full = false;
  std::vector<std::string> ExcludePaths;
  bool DisableFileScan = false;
  std::chrono::nanoseconds WalkBudget{0};             // zero: the default budget
  std::function<void(const std::string& line)> Logf;  // absent: messages are dropped
};

inline constexpr std::chrono::seconds kDefaultWalkBudget{600};
inline constexpr std::string_view kBuildPlatform = TARNVIEW_PLATFORM_NAME;

using MatcherLookup = std::optional<Matcher> (*)(std::string_view type);

// What an evaluation runs against: the machine in the agent, fakes in tests.
struct EvalEnvironment {
  InventorySource& source;
  MatcherLookup matchers = findMatcher;
  std::string_view platform = kBuildPlatform;
};

// One evaluation of the pack. Never fails: what cannot be evaluated is logged and skipped,
// and what cannot be collected is empty.
ScanResult Evaluate(const Pack& pack, const EvalOptions& options, const collectors::SysInfo& sys,
                    const EvalEnvironment& environment);

// At most 12 lines, and a 13th that counts the rest.
std::vector<std::string> capEvidence(std::vector<std::string> lines);

}  // namespace tarnview::rules
