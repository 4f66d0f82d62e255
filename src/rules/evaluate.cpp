/*
 * Runs a rule pack against one machine and collects the detections in a ScanResult. Evaluate
 * filters the rules by platform and scan kind, looks up a matcher for each remaining type and
 * gives it a bounded copy of the parameters. Rules of the file magic type are set aside in that
 * loop and share a single disk walk after it, so their detections follow the others. One Inventory
 * serves the whole evaluation, and every detection passes through detectionOf, which settles its
 * confidence and caps its evidence.
 */
#include "rules/evaluate.h"

#include <algorithm>
#include <map>

#include "base/text/human_size.h"
#include "base/text/quote.h"
#include "base/time/duration_text.h"
#include "platform/local_time.h"
#include "rules/inventory.h"

namespace tarnview::rules {
namespace {

constexpr std::size_t kMaxEvidence = 12;
constexpr std::size_t kMaxPaths = 64;
constexpr std::size_t kMaxSubstrings = 32;
constexpr int64_t kMaxFileContainsKB = 1024;

void log(const EvalOptions& options, const std::string& line) {
  if (options.Logf) options.Logf(line);
}

template <class T>
void keepFirst(std::vector<T>& items, std::size_t count) {
  if (items.size() > count) items.resize(count);
}

// The parameters a matcher sees, cut to the limits every pack is held to.
Match boundedMatch(const Match& match) {
  // The pack is const and may be evaluated again, so the cuts are made on a copy.
  Match bounded = match;
  const std::string& type = match.Type;
  if (type == "path" || type == "dir_nonempty" || type == "file_contains") {
    keepFirst(bounded.Paths, kMaxPaths);
  }
  if (type == "file_contains") {
    keepFirst(bounded.Substrings, kMaxSubstrings);
    // Zero and negative sizes count as not set and get the maximum, as do larger ones: 0 and 1025
    // both become 1024, while 8 stays 8.
    if (bounded.MaxSizeKB <= 0 || bounded.MaxSizeKB > kMaxFileContainsKB) {
      bounded.MaxSizeKB = kMaxFileContainsKB;
    }
  }
  return bounded;
}

// A confidence from the matcher replaces the rule's own; an empty one keeps it.
Detection detectionOf(const Rule& rule, std::vector<std::string> lines,
                      const std::string& confidence) {
  return Detection{rule.ID, rule.Name, rule.Category,
                   confidence.empty() ? rule.Confidence : confidence,
                   capEvidence(std::move(lines))};
}

collectors::MagicRule magicRuleOf(const Rule& rule) {
  const Match& m = rule.Match;
  return collectors::MagicRule{rule.ID,     m.MagicHex, m.MagicOffset, m.Exts,
                               m.MinSizeMB, m.Roots,    m.MaxDepth};
}

std::string walkMessage(const collectors::WalkStats& stats) {
  return "file scan: " + std::to_string(stats.Dirs) + " dirs, " + std::to_string(stats.Files) +
         " files, " + std::to_string(stats.Checked) + " headers read in " +
         base::formatDuration(base::roundDuration(stats.Duration, std::chrono::milliseconds(1))) +
         " (truncated=" + std::string(base::valueText(stats.Truncated)) + ")";
}

// One walk of the disk for every gathered "file_magic" rule; their detections come last.
void runMagicWalk(const std::vector<const Rule*>& magicRules, const EvalOptions& options,
                  Inventory& inventory, ScanResult& result) {
  std::vector<collectors::MagicRule> walkRules;
  for (const Rule* rule : magicRules) walkRules.push_back(magicRuleOf(*rule));
  const std::chrono::nanoseconds budget =
      options.WalkBudget.count() == 0 ? kDefaultWalkBudget : options.WalkBudget;
  collectors::MagicWalkResult walk =
      inventory.source().walkMagic(walkRules, inventory.homes(), options.ExcludePaths, budget);
  // Set before the hits are looked at, so a walk that finds nothing still leaves its statistics in
  // the result.
  result.WalkStats = walk.stats;
  log(options, walkMessage(walk.stats));

  std::map<std::string, std::vector<std::string>> linesByRule;
  for (const collectors::MagicHit& hit : walk.hits) {
    linesByRule[hit.RuleID].push_back(hit.Path + " (" + base::HumanSize(hit.Size) + ")");
  }
  // Going through the rules rather than the map keeps pack order and gives two rules with the same
  // id the same hits. For that reason the lines are copied here, not moved.
  for (const Rule* rule : magicRules) {
    auto found = linesByRule.find(rule->ID);
    if (found == linesByRule.end() || found->second.empty()) continue;
    result.Detections.push_back(detectionOf(*rule, found->second, ""));
  }
}

}  // namespace

std::vector<std::string> capEvidence(std::vector<std::string> lines) {
  if (lines.size() <= kMaxEvidence) return lines;
  // The surplus is counted before the cut: 20 lines leave 12 and "8 more", while exactly 12 lines
  // are returned unchanged.
  const std::size_t more = lines.size() - kMaxEvidence;
  lines.resize(kMaxEvidence);
  lines.push_back("\u2026 and " + std::to_string(more) + " more");
  return lines;
}

ScanResult Evaluate(const Pack& pack, const EvalOptions& options, const collectors::SysInfo& sys,
                    const EvalEnvironment& environment) {
  const auto started = std::chrono::steady_clock::now();
  ScanResult result;
  const auto now = std::chrono::system_clock::now();
  result.StartedAt = base::TimePoint::fromUtc(now, platform::localTime(now).utcOffsetSeconds);
  result.Kind = options.Full ? "full" : "fast";
  Inventory inventory(environment.source, sys.Homes);
  result.Processes = static_cast<int64_t>(inventory.processes().size());
  result.Listeners = inventory.listeners();

  std::vector<const Rule*> magicRules;
  for (const Rule& rule : pack.Rules) {
    if (!rule.AppliesTo(environment.platform)) continue;
    // The comparison is exact, so a rule whose Scan is "FULL" also runs in a fast scan.
    if (rule.Scan == "full" && !options.Full) continue;
    const std::string& type = rule.Match.Type;
    if (type == kFileMagicType) {
      if (options.DisableFileScan) continue;
      // The pointer stays valid because pack is const and outlives this call.
      magicRules.push_back(&rule);
      result.EvaluatedRules.push_back(rule.ID);
      continue;
    }
    const std::optional<Matcher> matcher = environment.matchers(type);
    if (!matcher) {
      log(options, "rule " + rule.ID + ": unknown match type " + base::quote(type));
      continue;
    }
    MatchOutcome outcome;
    // A null matcher marks a type that is known but has nothing to run: the rule counts as
    // evaluated and finds nothing, whereas a type without an entry is logged and left out.
    if (*matcher != nullptr) outcome = (*matcher)(boundedMatch(rule.Match), inventory);
    result.EvaluatedRules.push_back(rule.ID);
    if (!outcome.lines.empty()) {
      result.Detections.push_back(detectionOf(rule, std::move(outcome.lines), outcome.confidence));
    }
  }
  // Without gathered rules there is no walk, and WalkStats stays unset.
  if (!magicRules.empty()) runMagicWalk(magicRules, options, inventory, result);

  // Ids were added in pack order. Sorting keeps duplicates, so two rules with the same id appear
  // twice.
  std::sort(result.EvaluatedRules.begin(), result.EvaluatedRules.end());
  result.Duration = std::chrono::steady_clock::now() - started;
  return result;
}

}  // namespace tarnview::rules
