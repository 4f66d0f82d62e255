/*
 * Runs WalkMagic over sparse files in a temporary tree and compares hits, their order and the
 * counters with exact values. The fixture passes the temporary directory as the only home, so
 * "~/..." roots resolve inside it, and it turns relative paths into the expected hit lines. The
 * rule builders fix signature, extensions and minimum size, which leaves roots and depth to the
 * tests. The counters matter as much as the hits: they tell a file that was never opened from one
 * that was opened and rejected.
 */
#include "collectors/disk/magic_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/mebibytes.h"
#include "testsupport/file_tree.h"

namespace tarnview::collectors {
namespace {

using tarnview::base::kMiB;
using tarnview::testsupport::FileTree;
using tarnview::testsupport::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Far more than these small trees need, so a truncated result comes from the entry limit; the test
// of the time limit passes its own budget.
constexpr std::chrono::minutes kBudget{10};
// The length is given because the text holds zero bytes, at which a plain C string would end: 4
// letters, 4 version bytes and 15 characters of filler make 23.
const std::string kGGUF("GGUF\x03\0\0\0 tensors follow", 23);

// The hex digits are the letters "GGUF", the first four bytes of kGGUF. The minimum of 100 is
// inclusive: many tests use files of exactly 100 MiB and expect them to be found.
MagicRule ggufRule(std::vector<std::string> roots, int64_t depth = 7, std::string id = "gguf") {
  return MagicRule{std::move(id), "47475546",       0,    {".gguf", ".bin", ""},
                   100,           std::move(roots), depth};
}

// Needs no extension or minimum size, because the decision rests on the "config.json" inside the
// directory.
MagicRule modelDirRule(std::string id, std::vector<std::string> roots) {
  return MagicRule{std::move(id), "model_dir", 0, {}, 0, std::move(roots), 8};
}

// A safetensors file opens with the length of its JSON header as eight little-endian bytes. The
// JSON here has 54 characters, so the first byte is 0x36 and the other seven are zero. The one F16
// element takes two bytes, hence the offsets 0 to 2.
std::string safetensorsHeader() {
  const std::string json = R"({"w":{"dtype":"F16","shape":[1],"data_offsets":[0,2]}})";
  std::string header;
  for (int i = 0; i < 8; ++i) header += static_cast<char>((json.size() >> (8 * i)) & 0xff);
  return header + json;
}

// Hits as "rule id path size" lines, for readable comparisons.
std::vector<std::string> lines(const MagicWalkResult& walk) {
  std::vector<std::string> out;
  for (const MagicHit& hit : walk.hits) {
    out.push_back(hit.RuleID + " " + hit.Path + " " + std::to_string(hit.Size));
  }
  return out;
}

// A fresh fixture, and so a fresh temporary directory, is made for each test; files of one cannot
// show up in the counts of another.
class WalkMagicTest : public ::testing::Test {
 protected:
  WalkMagicTest() : tree(temp) {}

  std::string hit(const std::string& id, const std::string& relative, uint64_t size) const {
    return id + " " + tree.path(relative) + " " + std::to_string(size);
  }
  MagicWalkResult walk(const std::vector<MagicRule>& rules,
                       const std::vector<std::string>& excludes = {},
                       const WalkSettings& settings = {}) const {
    return WalkMagic(rules, {temp.path()}, excludes, kBudget, settings);
  }

  // Must stay ahead of `tree`, which is constructed from it: members are initialised in
  // declaration order.
  TempDir temp;
  FileTree tree;
};

TEST_F(WalkMagicTest, SignatureSizeAndExtensionAllDecide) {
  tree.sparseFile("ai/model.GGUF", kGGUF, 150 * kMiB);
  tree.sparseFile("ai/small.gguf", kGGUF, 90 * kMiB);
  tree.sparseFile("ai/weights", kGGUF, 150 * kMiB);
  tree.sparseFile("ai/notes.txt", kGGUF, 150 * kMiB);
  tree.sparseFile("ai/zeros.bin", "", 150 * kMiB);
  tree.sparseFile("ai/llama.safetensors", safetensorsHeader(), 120 * kMiB);
  const MagicRule safetensors{"st", "safetensors", 0, {".safetensors"}, 100, {"~/ai"}, 7};
  const MagicWalkResult result = walk({ggufRule({"~/ai"}), safetensors});
  EXPECT_THAT(lines(result), ElementsAre(hit("st", "ai/llama.safetensors", 120 * kMiB),
                                         hit("gguf", "ai/model.GGUF", 150 * kMiB),
                                         hit("gguf", "ai/weights", 150 * kMiB)));
  // Headers read: the safetensors file, model.GGUF, weights and zeros.bin.
  EXPECT_EQ(result.stats.Checked, 4);
  // The root itself is the one directory counted.
  EXPECT_EQ(result.stats.Dirs, 1);
  EXPECT_EQ(result.stats.Files, 6);
  EXPECT_FALSE(result.stats.Truncated);
}

// Rules are not tied to their own roots: "any" names only "~/b" and still reports a/x.bin, which
// was reached through the other rule's root. Its "4747" matches the first two bytes of the same
// header. Two files and two rules thus give four hits from two reads, with the hits for one file
// in rule order.
TEST_F(WalkMagicTest, OneHeaderReadServesEveryRuleAndEveryRoot) {
  tree.sparseFile("a/x.bin", kGGUF, 150 * kMiB);
  tree.sparseFile("b/y.gguf", kGGUF, 150 * kMiB);
  MagicRule anyExtension{"any", "4747", 0, {}, 1, {"~/b"}, 7};
  const MagicWalkResult result = walk({ggufRule({"~/a"}), anyExtension});
  EXPECT_THAT(lines(result),
              ElementsAre(hit("gguf", "a/x.bin", 150 * kMiB), hit("any", "a/x.bin", 150 * kMiB),
                          hit("gguf", "b/y.gguf", 150 * kMiB), hit("any", "b/y.gguf", 150 * kMiB)));
  EXPECT_EQ(result.stats.Checked, 2);
}

// Upper case sorts before lower case, as 'Z' is 0x5A and 'a' is 0x61. Directories are not held
// back until the files are done: "b" is entered in its place between "a.gguf" and "c.gguf".
TEST_F(WalkMagicTest, DepthFirstInByteOrder) {
  for (const char* name : {"r/c.gguf", "r/b/x.gguf", "r/a.gguf", "r/Z.gguf"}) {
    tree.sparseFile(name, kGGUF, 100 * kMiB);
  }
  EXPECT_THAT(
      lines(walk({ggufRule({"~/r"})})),
      ElementsAre(hit("gguf", "r/Z.gguf", 100 * kMiB), hit("gguf", "r/a.gguf", 100 * kMiB),
                  hit("gguf", "r/b/x.gguf", 100 * kMiB), hit("gguf", "r/c.gguf", 100 * kMiB)));
}

TEST_F(WalkMagicTest, DepthCountsLevelsBelowTheRoot) {
  // A file at level n lies in n - 1 directories below the root.
  const std::string levels[] = {"r/1.gguf", "r/d/2.gguf", "r/d/d/d/d/d/d/7.gguf",
                                "r/d/d/d/d/d/d/d/8.gguf"};
  for (const std::string& file : levels) tree.sparseFile(file, kGGUF, 100 * kMiB);
  struct Case {
    std::vector<MagicRule> rules;
    // Counts hits, not files: three files within reach of two rules make 6.
    std::size_t found;
  };
  const Case cases[] = {
      {{ggufRule({"~/r"}, 1)}, 1},
      {{ggufRule({"~/r"}, 2)}, 2},
      {{ggufRule({"~/r"}, 7)}, 3},
      {{ggufRule({"~/r"}, 3), ggufRule({"~/r"}, 7, "other")}, 6},  // the deeper depth wins
      // The inner root is walked as part of the outer one, at the outer depth.
      {{ggufRule({"~/r"}, 2), ggufRule({"~/r/d/d"}, 8, "other")}, 4},
  };
  for (const Case& c : cases) {
    const MagicWalkResult result = walk(c.rules);
    EXPECT_EQ(result.hits.size(), c.found) << c.rules.front().MaxDepth;
  }
  const MagicWalkResult folded = walk({ggufRule({"~/r"}, 2), ggufRule({"~/r/d/d"}, 8, "o")});
  // "r/d/d" lies at level 2, so it is visited and counted, but its entries would be at level 3 and
  // are left alone.
  EXPECT_EQ(folded.stats.Dirs, 3);  // r, r/d and r/d/d, each once
}

TEST_F(WalkMagicTest, RootsThatReachTheSameFileReportItOncePerRule) {
  tree.sparseFile("r/sub/m.gguf", kGGUF, 100 * kMiB);
  // "~/r/" with its separator does not take "~/r/sub" in as nested, so both are walked.
  const MagicWalkResult result = walk({ggufRule({"~/r/", "~/r/sub"})});
  EXPECT_THAT(lines(result), ElementsAre(hit("gguf", "r/sub/m.gguf", 100 * kMiB)));
  // The second pass reads the header again; what is dropped is the repeated hit, not the repeated
  // work.
  EXPECT_EQ(result.stats.Checked, 2);
}

// "big/x" is below the excluded "big" and so never seen, which is why nine names make only eight
// pruned directories. "bigger" and "node_modules.d" begin like pruned ones and must still be
// entered: names and paths count as whole components.
TEST_F(WalkMagicTest, PrunedDirectoriesAreCountedButNotEntered) {
  for (const char* dir : {"node_modules", ".git", ".Trash", "Caches", ".Spotlight-V100",
                          ".fseventsd", "sys", "big", "big/x"}) {
    tree.sparseFile(std::string("r/") + dir + "/m.gguf", kGGUF, 100 * kMiB);
  }
  tree.sparseFile("r/bigger/m.gguf", kGGUF, 100 * kMiB);
  tree.sparseFile("r/node_modules.d/m.gguf", kGGUF, 100 * kMiB);
  WalkSettings settings;
  settings.systemDirectories = {tree.path("r/sys")};
  const MagicWalkResult result = walk({ggufRule({"~/r"})}, {"", tree.path("r/big")}, settings);
  EXPECT_THAT(lines(result), ElementsAre(hit("gguf", "r/bigger/m.gguf", 100 * kMiB),
                                         hit("gguf", "r/node_modules.d/m.gguf", 100 * kMiB)));
  EXPECT_EQ(result.stats.Dirs, 11);  // r, the eight pruned, bigger, node_modules.d
}

TEST_F(WalkMagicTest, ExclusionsMatchByTextWithOrWithoutTrailingSeparators) {
  tree.sparseFile("r/big/m.gguf", kGGUF, 100 * kMiB);
  tree.sparseFile("r/big/x/m.gguf", kGGUF, 100 * kMiB);
  tree.sparseFile("r/bigger/m.gguf", kGGUF, 100 * kMiB);
  const std::string big = tree.path("r/big");
  // Taken from the native path style, so that the cases hold on each platform the test is built
  // for.
  const std::string separator(1, pathSeparator(platform::nativePathStyle()));
  struct Case {
    std::string exclude;
    std::vector<std::string> found;
  };
  // "r/bi" is a textual prefix of two directories but the whole path of neither, so it excludes
  // nothing. Excluding "big/x" leaves the files directly in "big" in reach.
  const Case cases[] = {
      {big, {"r/bigger/m.gguf"}},
      {big + separator + separator, {"r/bigger/m.gguf"}},
      {big + separator + "x", {"r/big/m.gguf", "r/bigger/m.gguf"}},
      {tree.path("r/bi"), {"r/big/m.gguf", "r/big/x/m.gguf", "r/bigger/m.gguf"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> want;
    for (const std::string& file : c.found) want.push_back(hit("gguf", file, 100 * kMiB));
    EXPECT_EQ(lines(walk({ggufRule({"~/r"})}, {c.exclude})), want) << c.exclude;
  }
}

// Naming a system directory as a root overrides the pruning for that one level. Without the
// exception top.gguf would be missed; without the limit inner.gguf would be found, as the rule's
// depth of 7 allows it.
TEST_F(WalkMagicTest, SystemDirectoryRootExaminesOnlyItsOwnFiles) {
  tree.sparseFile("sys/top.gguf", kGGUF, 100 * kMiB);
  tree.sparseFile("sys/Temp/inner.gguf", kGGUF, 100 * kMiB);
  WalkSettings settings;
  settings.systemDirectories = {tree.path("sys")};
  EXPECT_THAT(lines(walk({ggufRule({"~/sys"})}, {}, settings)),
              ElementsAre(hit("gguf", "sys/top.gguf", 100 * kMiB)));
}

TEST_F(WalkMagicTest, LinksAreNeverFollowed) {
  tree.sparseFile("r/real/m.gguf", kGGUF, 100 * kMiB);
  // Outside the root, so it could turn up only through the "r/away" link.
  tree.sparseFile("elsewhere/far.gguf", kGGUF, 100 * kMiB);
  if (!tree.link("", "r/real/up") || !tree.link("elsewhere", "r/away") ||
      !tree.link("r/real/m.gguf", "r/alias.gguf")) {
    GTEST_SKIP() << "this system refuses symbolic links";
  }
  const MagicWalkResult result = walk({ggufRule({"~/r"})});
  EXPECT_THAT(lines(result), ElementsAre(hit("gguf", "r/real/m.gguf", 100 * kMiB)));
  // "r" and "r/real"; links to directories are counted as files because they are not resolved.
  EXPECT_EQ(result.stats.Dirs, 2);
  EXPECT_EQ(result.stats.Files, 4);  // two links to directories, one to a file, the model
}

// Only "llama" qualifies: the config in "big" is over 64 KiB, the one in "tiny" has 7 bytes where
// 20 are needed, and the one in "plain" has no "model_type" key. The weights are too small for the
// GGUF rule and have the wrong extension.
TEST_F(WalkMagicTest, ModelDirectoriesByTheirConfig) {
  const std::string config = R"({"architectures": ["LlamaForCausalLM"], "model_type": "llama"})";
  tree.file("m/llama/config.json", config);
  tree.sparseFile("m/llama/model-00001.safetensors", safetensorsHeader(), 3 * kMiB);
  tree.file("m/llama/tokenizer/vocab.txt", "abc");
  tree.file("m/big/config.json", config + std::string(70000, ' '));
  tree.file("m/tiny/config.json", R"({"a":1})");
  tree.file("m/plain/config.json", R"({"name": "an npm-style config file, not a model"})");
  const MagicWalkResult result =
      walk({modelDirRule("hf", {"~/m"}), ggufRule({"~/m"}), modelDirRule("hf2", {"~"})});
  // A model directory is reported with the size of everything below it, subdirectories included:
  // the config, the 3 MiB of weights and the 3 bytes of vocab.txt.
  const uint64_t total = config.size() + 3 * kMiB + 3;
  EXPECT_THAT(lines(result),
              ElementsAre(hit("hf", "m/llama", total), hit("hf2", "m/llama", total)));
  EXPECT_EQ(result.stats.Checked, 1);
}

TEST_F(WalkMagicTest, BudgetsEndTheWalkAndKeepWhatWasFound) {
  tree.sparseFile("r1/a.gguf", kGGUF, 100 * kMiB);
  tree.sparseFile("r1/b.gguf", kGGUF, 100 * kMiB);
  tree.sparseFile("r1/c.gguf", kGGUF, 100 * kMiB);
  tree.sparseFile("r2/d.gguf", kGGUF, 100 * kMiB);
  WalkSettings settings;
  // One limit spans all roots: it is used up in "r1", so "r2" is never begun.
  settings.maxEntries = 2;
  const MagicWalkResult counted = walk({ggufRule({"~/r1", "~/r2"})}, {}, settings);
  EXPECT_THAT(lines(counted), ElementsAre(hit("gguf", "r1/a.gguf", 100 * kMiB),
                                          hit("gguf", "r1/b.gguf", 100 * kMiB)));
  EXPECT_TRUE(counted.stats.Truncated);
  // The root comes on top of the limit: "r1", a.gguf and b.gguf make 3 with a maximum of 2.
  EXPECT_EQ(counted.stats.Dirs + counted.stats.Files, 3);

  // One nanosecond is over before the first entry, so not even a root is counted.
  const MagicWalkResult timed =
      WalkMagic({ggufRule({"~/r1", "~/r2"})}, {temp.path()}, {}, std::chrono::nanoseconds(1));
  EXPECT_TRUE(timed.stats.Truncated);
  EXPECT_THAT(timed.hits, IsEmpty());
  EXPECT_EQ(timed.stats.Dirs + timed.stats.Files, 0);
}

TEST_F(WalkMagicTest, NoRulesNoWalk) {
  tree.sparseFile("a.gguf", kGGUF, 100 * kMiB);
  const MagicWalkResult result = walk({});
  EXPECT_THAT(result.hits, IsEmpty());
  EXPECT_EQ(result.stats.Dirs + result.stats.Files + result.stats.Checked, 0);
  // Still the initial value: with nothing to walk, no time is recorded.
  EXPECT_EQ(result.stats.Duration.count(), 0);
  EXPECT_FALSE(result.stats.Truncated);
}

TEST_F(WalkMagicTest, RootsThatAreNotDirectoriesAreSkipped) {
  // Would match the rule if it were met inside a root; named as a root itself, it is neither
  // examined nor counted.
  tree.sparseFile("model.gguf", kGGUF, 100 * kMiB);
  const MagicWalkResult result = walk({ggufRule({"~/model.gguf", "~/missing"})});
  EXPECT_THAT(result.hits, IsEmpty());
  EXPECT_EQ(result.stats.Dirs + result.stats.Files, 0);
}

// Every visited entry is reported with the counts so far and the root it lies under.
TEST_F(WalkMagicTest, ObserverFollowsEveryEntryOfEveryRoot) {
  tree.sparseFile("a/x.gguf", kGGUF, 150 * kMiB);
  tree.file("a/notes.txt", "n");
  tree.file("b/sub/y.txt", "y");
  struct Recorder : WalkObserver {
    void walkProgress(const WalkProgress& progress) override {
      seen.push_back(std::to_string(progress.entries) + " " + std::to_string(progress.hits) + " " +
                     std::string(progress.root));
    }
    std::vector<std::string> seen;
  } recorder;
  WalkSettings settings;
  // The walk gets a bare pointer; `recorder` is a local of this test and outlives the call.
  settings.observer = &recorder;

  const MagicWalkResult result = walk({ggufRule({"~/a", "~/b"})}, {}, settings);

  // Counts run on from one root to the next: "a", notes.txt and x.gguf are entries 1 to 3, then
  // "b", "sub" and y.txt are 4 to 6. Entry 3 already shows one hit, so the observer hears of an
  // entry after it has been matched.
  const std::string a = tree.path("a");
  const std::string b = tree.path("b");
  EXPECT_THAT(recorder.seen,
              ElementsAre("1 0 " + a, "2 0 " + a, "3 1 " + a, "4 1 " + b, "5 1 " + b, "6 1 " + b));
  EXPECT_EQ(result.stats.Dirs + result.stats.Files, 6);
}

}  // namespace
}  // namespace tarnview::collectors
