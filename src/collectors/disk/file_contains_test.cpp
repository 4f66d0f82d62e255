/*
 * Runs the word search on temporary files, with the temporary directory as the one home. The cases
 * cover the size limit, letter case, entries that must be passed over and the cap on hits.
 */
#include "collectors/disk/file_contains.h"

#include <gtest/gtest.h>

#include "testsupport/file_tree.h"

namespace tarnview::collectors {
namespace {

using tarnview::testsupport::FileTree;
using tarnview::testsupport::TempDir;
using Words = std::vector<std::string>;

// The word sits in the last bytes, so it is found only if the whole file was read. The size must
// not be below the tail's length, or the unsigned subtraction wraps.
std::string textEndingIn(std::size_t size, std::string_view tail) {
  return std::string(size - tail.size(), 'x') + std::string(tail);
}

TEST(FileContains, SizeLimitInKiBFallsBackToOneMiB) {
  struct Case {
    int64_t limitKB;
    std::size_t size;
    bool read;
  };
  // Each limit is tried at its last allowed byte or one past it: 1 KiB takes 1024 bytes and
  // refuses 1025, and the fallback takes 1048576.
  const Case cases[] = {
      {0, 1048576, true}, {0, 1048577, false}, {-3, 1048576, true},   {4096, 1048577, false},
      {1, 1024, true},    {1, 1025, false},    {1024, 1048576, true},
  };
  for (const Case& c : cases) {
    TempDir temp;
    FileTree tree(temp);
    tree.file("settings.json", textEndingIn(c.size, "ollama"));
    const auto hits = FileContains({"~/settings.json"}, {"ollama"}, c.limitKB, {temp.path()});
    EXPECT_EQ(hits.size(), c.read ? 1u : 0u) << c.limitKB << " KiB, " << c.size << " bytes";
  }
}

TEST(FileContains, IgnoresLetterCaseAndReportsWordsAsGiven) {
  TempDir temp;
  FileTree tree(temp);
  tree.file("a.json", R"({"apiBase": "http://LOCALHOST:11434", "provider": "\u00d6llama"})");
  tree.file("b.json", "nothing to see");
  tree.file("c.yaml", "model: LM-Studio \xc3\x96LLAMA");
  const auto hits = FileContains({"~/*.json", "~/c.yaml"},
                                 {"lm-studio", "localhost:11434", "ÖLLAMA", ""}, 64, {temp.path()});
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].Path, tree.path("a.json"));
  EXPECT_EQ(hits[0].Matched, (Words{"localhost:11434", ""}));
  EXPECT_EQ(hits[1].Path, tree.path("b.json"));
  EXPECT_EQ(hits[1].Matched, Words{""});  // an empty word is always found
  EXPECT_EQ(hits[2].Path, tree.path("c.yaml"));
  EXPECT_EQ(hits[2].Matched, (Words{"lm-studio", "ÖLLAMA", ""}));
}

TEST(FileContains, PassesOverDirectoriesLinksAndMissingFiles) {
  TempDir temp;
  FileTree tree(temp);
  tree.file("real.json", "ollama");
  tree.dir("folder.json");
  // The other cases hold without the link, so a refusal is only reported after the checks have
  // run.
  const bool linked = tree.link("real.json", "link.json");
  const auto hits = FileContains({"~/folder.json", "~/link.json", "~/missing.json", "~/real.json"},
                                 {"ollama"}, 0, {temp.path()});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].Path, tree.path("real.json"));
  if (!linked) GTEST_SKIP() << "this system refuses symbolic links; the link case was not run";
}

TEST(FileContains, StopsAtFiftyHits) {
  TempDir temp;
  FileTree tree(temp);
  // Sixty files with two-digit names, so name order is number order and the fiftieth hit is 59.
  for (int i = 10; i < 70; ++i) tree.file("conf/" + std::to_string(i) + ".json", "ollama");
  const auto hits = FileContains({"~/conf/*.json"}, {"ollama"}, 0, {temp.path()});
  ASSERT_EQ(hits.size(), 50u);
  EXPECT_EQ(hits.front().Path, tree.path("conf/10.json"));
  EXPECT_EQ(hits.back().Path, tree.path("conf/59.json"));
}

}  // namespace
}  // namespace tarnview::collectors
