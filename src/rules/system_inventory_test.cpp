/*
 * Plants one model file in a temporary home and checks that the real disk walk finds it and counts
 * one file checked.
 */
#include "rules/system_inventory.h"

#include <gtest/gtest.h>

#include "testing/file_tree.h"

namespace tarnview::rules {
namespace {

using tarnview::testing::FileTree;
using tarnview::testing::kMiB;
using tarnview::testing::TempDir;

TEST(SystemInventory, WalksTheDiskForModelFiles) {
  TempDir temp;
  FileTree tree(temp);
  tree.sparseFile("models/llama.gguf", "GGUF\x03\0\0\0", 120 * kMiB);
  // The "~" stands for the home given to walkMagic, here the temporary directory.
  const collectors::MagicRule rule{"model.gguf", "47475546", 0, {".gguf"}, 100, {"~/models"}, 7};
  SystemInventory machine;
  const MagicWalkOutcome walk =
      machine.walkMagic({rule}, {temp.path()}, {}, std::chrono::seconds(60));
  ASSERT_EQ(walk.hits.size(), 1u);
  EXPECT_EQ(walk.hits[0].Path, tree.path("models/llama.gguf"));
  EXPECT_EQ(walk.stats.Checked, 1);
}

}  // namespace
}  // namespace tarnview::rules
