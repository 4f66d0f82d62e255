/*
 * Runs the real disk walk over a temporary directory and expects the one model file placed there
 * to be found.
 */
#include "agent/system_inventory.h"

#include <gtest/gtest.h>

#include "base/mebibytes.h"
#include "testsupport/file_tree.h"

namespace tarnview::agent {
namespace {

using tarnview::base::kMiB;
using tarnview::testsupport::FileTree;
using tarnview::testsupport::TempDir;

TEST(SystemInventory, WalksTheDiskForModelFiles) {
  TempDir temp;
  FileTree tree(temp);
  tree.sparseFile("models/llama.gguf", "GGUF\x03\0\0\0", 120 * kMiB);
  const collectors::MagicRule rule{"model.gguf", "47475546", 0, {".gguf"}, 100, {"~/models"}, 7};
  // The temporary directory is passed as the only home, so the rule's ~/models resolves to the
  // models directory made above.
  SystemInventory machine;
  const collectors::MagicWalkResult walk =
      machine.walkMagic({rule}, {temp.path()}, {}, std::chrono::seconds(60));
  ASSERT_EQ(walk.hits.size(), 1u);
  EXPECT_EQ(walk.hits[0].Path, tree.path("models/llama.gguf"));
  EXPECT_EQ(walk.stats.Checked, 1);
}

}  // namespace
}  // namespace tarnview::agent
