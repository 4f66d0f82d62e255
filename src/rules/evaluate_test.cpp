/*
 * Checks rule filtering, evidence limits, parameter cuts and the shared disk walk of Evaluate
 * without touching the real machine. The evaluate helper joins the two fakes: FakeSource supplies
 * fixed inventory data and records how the walk was called, and fakeMatchers replaces the real
 * matcher table. It also captures the log, so a test can compare messages together with the
 * result. The fake matchers return lines whose number or text depends on the rule's parameters,
 * which makes the limits visible in the evidence.
 */
#include "rules/evaluate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnview::rules {
namespace {

// A machine with two processes, one listener and a disk walk that reports what it is told.
class FakeSource : public InventorySource {
 public:
  std::vector<collectors::MagicHit> hits;
  std::vector<collectors::MagicRule> walkedRules;
  std::chrono::nanoseconds walkBudget{0};
  // Counts over the life of the source, so a test that evaluates twice with one source sees the
  // sum.
  int walks = 0;

  std::vector<collectors::Process> processes() override { return {{1, 0}, {2, 1}}; }
  std::vector<collectors::Listener> listeners() override {
    return {{11434, 2, "ollama", "127.0.0.1"}};
  }
  collectors::MagicWalkResult walkMagic(const std::vector<collectors::MagicRule>& rules,
                                        const std::vector<std::string>&,
                                        const std::vector<std::string>&,
                                        std::chrono::nanoseconds budget) override {
    ++walks;
    walkedRules = rules;
    walkBudget = budget;
    // The duration of 1500 microseconds lies halfway between two milliseconds, to show the
    // rounding in the log message.
    return {hits, collectors::WalkStats{3, 4, 1, std::chrono::microseconds(1500), false}};
  }
  collectors::ContainerImages containerImages(const std::vector<std::string>&) override {
    return {};
  }
  std::vector<collectors::GPUProc> gpuProcesses() override { return {}; }
  std::vector<collectors::LoadedLib> loadedLibs(const std::vector<collectors::Process>&,
                                                const std::vector<std::string>&,
                                                std::chrono::nanoseconds) override {
    return {};
  }
};

// Fake matchers keyed by type, each finding what its name promises.
std::vector<std::string> lines(int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back("line " + std::to_string(i));
  return out;
}

std::optional<Matcher> fakeMatchers(std::string_view type) {
  if (type == "process")
    return [](const Match& m, Inventory&) {
      // One line per entry in Names, so a test sets the amount of evidence by the length of that
      // list.
      return MatchOutcome{lines(static_cast<int>(m.Names.size())), ""};
    };
  if (type == "pypkg")
    return [](const Match&, Inventory&) { return MatchOutcome{lines(1), "likely"}; };
  if (type == "file_contains") {
    return [](const Match& m, Inventory&) {
      // Reports the parameters it was given, to show the cuts.
      return MatchOutcome{{std::to_string(m.Paths.size()), std::to_string(m.Substrings.size()),
                           std::to_string(m.MaxSizeKB)},
                          ""};
    };
  }
  // Evaluate takes these rules out before it looks up a matcher, so this entry is not reached
  // through it.
  if (type == "file_magic") return Matcher{nullptr};
  // A known type that finds nothing: its rules are recorded as evaluated but give no detection.
  if (type == "path") return [](const Match&, Inventory&) { return MatchOutcome{}; };
  return std::nullopt;
}

Rule rule(std::string id, std::string type, std::string scan = "fast",
          std::vector<std::string> os = {}) {
  Rule r;
  r.ID = std::move(id);
  // Built from r.ID because id has already been moved from.
  r.Name = r.ID + " name";
  r.Category = "runtime";
  r.Confidence = "possible";
  r.Scan = std::move(scan);
  r.OS = std::move(os);
  r.Match.Type = std::move(type);
  return r;
}

struct Outcome {
  ScanResult result;
  std::vector<std::string> log;
};

Outcome evaluate(const Pack& pack, EvalOptions options, FakeSource& source,
                 std::string_view platform = "windows") {
  Outcome run;
  // options is this function's own copy, so the logger that refers to the local run does not reach
  // the caller's options.
  options.Logf = [&run](const std::string& line) { run.log.push_back(line); };
  collectors::SysInfo sys;
  sys.Homes = {"/home/a"};
  run.result = Evaluate(pack, options, sys, EvalEnvironment{source, fakeMatchers, platform});
  return run;
}

TEST(Evaluate, FiltersRulesAndRecordsEvaluatedIdsSorted) {
  Pack pack;
  // On "windows" in a fast scan, "a.mac" and "b.win" drop out by OS, the latter because "Windows"
  // differs in case, and "c.full" by scan kind. "FULL" is not "full", so "d.full-caps" stays. The
  // type "Process" is not "process" and has no matcher.
  pack.Rules = {rule("z.path", "path"),
                rule("a.mac", "path", "fast", {"darwin"}),
                rule("b.win", "path", "fast", {"Windows"}),
                rule("c.full", "path", "full"),
                rule("d.full-caps", "path", "FULL"),
                rule("z.path", "path", "fast", {"linux", "windows"}),
                rule("e.unknown", "Process")};
  FakeSource source;
  Outcome fast = evaluate(pack, {}, source);
  EXPECT_EQ(fast.result.Kind, "fast");
  // Both "z.path" rules are listed, since ids are not merged, and the unknown type appears only in
  // the log.
  EXPECT_EQ(fast.result.EvaluatedRules,
            (std::vector<std::string>{"d.full-caps", "z.path", "z.path"}));
  EXPECT_EQ(fast.log, (std::vector<std::string>{"rule e.unknown: unknown match type \"Process\""}));
  EXPECT_TRUE(fast.result.Detections.empty());
  EXPECT_EQ(fast.result.Processes, 2);
  ASSERT_EQ(fast.result.Listeners.size(), 1u);

  EvalOptions full;
  full.Full = true;
  Outcome fullRun = evaluate(pack, full, source);
  EXPECT_EQ(fullRun.result.Kind, "full");
  EXPECT_EQ(fullRun.result.EvaluatedRules,
            (std::vector<std::string>{"c.full", "d.full-caps", "z.path", "z.path"}));
  // A full scan alone does not start a walk; it takes at least one file_magic rule.
  EXPECT_FALSE(fullRun.result.WalkStats.has_value());
  EXPECT_EQ(source.walks, 0);
}

TEST(Evaluate, DetectionsCapEvidenceAndReplaceConfidence) {
  Pack pack;
  Rule many = rule("many", "process");
  // 20 lines are cut to 12 plus one that counts the other 8, which makes 13. The rule with exactly
  // 12 stays below the cut and gets no counting line.
  many.Match.Names.assign(20, "x");
  Rule twelve = rule("twelve", "process");
  twelve.Match.Names.assign(12, "x");
  pack.Rules = {many, twelve, rule("py", "pypkg"), rule("none", "process")};
  FakeSource source;
  const ScanResult result = evaluate(pack, {}, source).result;
  // Four rules give three detections, because "none" has no Names and so produces no lines.
  ASSERT_EQ(result.Detections.size(), 3u);
  EXPECT_EQ(result.Detections[0].Evidence.size(), 13u);
  EXPECT_EQ(result.Detections[0].Evidence.back(), "\u2026 and 8 more");
  EXPECT_EQ(result.Detections[0].Confidence, "possible");
  EXPECT_EQ(result.Detections[1].Evidence, lines(12));
  EXPECT_EQ(result.Detections[2].RuleID, "py");
  EXPECT_EQ(result.Detections[2].Name, "py name");
  EXPECT_EQ(result.Detections[2].Category, "runtime");
  // The matcher's "likely" replaces the "possible" set by the rule helper.
  EXPECT_EQ(result.Detections[2].Confidence, "likely");
}

TEST(Evaluate, CutsFileContainsParameters) {
  Pack pack;
  Rule r = rule("fc", "file_contains");
  r.Match.Paths.assign(70, "~/x");
  r.Match.Substrings.assign(40, "s");
  // Zero stands for a size that was not set and must become the maximum.
  r.Match.MaxSizeKB = 0;
  Rule small = r;
  // Only the paths and the size change, so the 40 substrings copied from r are still cut to 32.
  small.Match.Paths.assign(2, "~/x");
  small.Match.MaxSizeKB = 8;
  Rule huge = small;
  // One above the limit, to check its upper edge.
  huge.Match.MaxSizeKB = 1025;
  pack.Rules = {r, small, huge};
  FakeSource source;
  const ScanResult result = evaluate(pack, {}, source).result;
  ASSERT_EQ(result.Detections.size(), 3u);
  // The evidence holds the counts the matcher received, in the order paths, substrings, size: 70
  // became 64, 40 became 32 and 0 became 1024.
  EXPECT_EQ(result.Detections[0].Evidence, (std::vector<std::string>{"64", "32", "1024"}));
  EXPECT_EQ(result.Detections[1].Evidence, (std::vector<std::string>{"2", "32", "8"}));
  EXPECT_EQ(result.Detections[2].Evidence[2], "1024");
}

TEST(Evaluate, MagicRulesShareOneWalkAndComeLast) {
  Pack pack;
  Rule gguf = rule("model.gguf", "file_magic", "full");
  gguf.Match.MagicHex = "47475546";
  gguf.Match.MagicOffset = 0;
  gguf.Match.Exts = {".gguf"};
  gguf.Match.MinSizeMB = 50;
  gguf.Match.Roots = {"~"};
  gguf.Match.MaxDepth = 6;
  Rule twin = gguf;  // same id: both get every hit of that id
  Rule proc = rule("p", "process");
  proc.Match.Names = {"x"};
  // "p" stands between the magic rules here, yet its detection must come first, because the walk
  // runs after the loop over the pack.
  pack.Rules = {gguf, proc, twin, rule("other", "file_magic", "fast")};
  FakeSource source;
  source.hits = {{"model.gguf", "/home/a/m.gguf", 1536}, {"model.gguf", "/home/a/n.gguf", 0}};
  EvalOptions options;
  options.Full = true;
  const Outcome run = evaluate(pack, options, source);
  const ScanResult& result = run.result;
  EXPECT_EQ(source.walks, 1);
  EXPECT_EQ(source.walkBudget, std::chrono::seconds(600));
  // The walk gets an entry for each of the three magic rules, the twin included, although two of
  // them share an id.
  ASSERT_EQ(source.walkedRules.size(), 3u);
  EXPECT_EQ(source.walkedRules[0].MagicHex, "47475546");
  EXPECT_EQ(source.walkedRules[0].Exts, std::vector<std::string>{".gguf"});
  EXPECT_EQ(source.walkedRules[0].MinSizeMB, 50);
  EXPECT_EQ(source.walkedRules[0].MaxDepth, 6);
  // These are "p", "model.gguf" and its twin. "other" was part of the walk but had no hits, so it
  // is evaluated without a detection.
  ASSERT_EQ(result.Detections.size(), 3u);
  EXPECT_EQ(result.Detections[0].RuleID, "p");
  // 1536 bytes are 1.5 times 1024, and an empty file is still reported as a hit.
  const std::vector<std::string> hitLines{"/home/a/m.gguf (1.5 KB)", "/home/a/n.gguf (0 B)"};
  EXPECT_EQ(result.Detections[1].Evidence, hitLines);
  EXPECT_EQ(result.Detections[2].Evidence, hitLines);
  EXPECT_EQ(result.EvaluatedRules,
            (std::vector<std::string>{"model.gguf", "model.gguf", "other", "p"}));
  ASSERT_TRUE(result.WalkStats.has_value());
  EXPECT_EQ(result.WalkStats->Files, 4);
  EXPECT_EQ(run.log, (std::vector<std::string>{
                         "file scan: 3 dirs, 4 files, 1 headers read in 2ms (truncated=false)"}));

  // The same source is used again, so walks must stay at 1 from the first run. Rules left out by
  // this switch do not count as evaluated either, which leaves only "p".
  options.DisableFileScan = true;
  options.WalkBudget = std::chrono::seconds(5);
  const ScanResult disabled = evaluate(pack, options, source).result;
  EXPECT_EQ(source.walks, 1);
  EXPECT_FALSE(disabled.WalkStats.has_value());
  EXPECT_EQ(disabled.EvaluatedRules, std::vector<std::string>{"p"});
}

TEST(Evaluate, FastMagicRuleWalksInFastScanWithGivenBudget) {
  Pack pack;
  // Full stays false here, which shows that a file_magic rule is held back by its Scan value and
  // not by its type.
  pack.Rules = {rule("m", "file_magic", "fast")};
  FakeSource source;
  EvalOptions options;
  options.WalkBudget = std::chrono::seconds(5);
  const ScanResult result = evaluate(pack, options, source).result;
  EXPECT_EQ(source.walks, 1);
  EXPECT_EQ(source.walkBudget, std::chrono::seconds(5));
  // The source has no hits, but the statistics of the walk are kept all the same.
  EXPECT_TRUE(result.WalkStats.has_value());
  EXPECT_TRUE(result.Detections.empty());
}

}  // namespace
}  // namespace tarnview::rules
