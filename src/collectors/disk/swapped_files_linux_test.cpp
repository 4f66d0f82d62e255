// Users who swap a pipe in for a file between the agent's look at it and its read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "collectors/disk/dir_summary.h"
#include "collectors/disk/file_contains.h"
#include "collectors/disk/magic_walk.h"
#include "testsupport/file_tree.h"
#include "testsupport/path_swapper.h"

namespace tarnview::collectors {
namespace {

using namespace std::chrono_literals;
using tarnview::testsupport::FileTree;
using tarnview::testsupport::finishesWithin;
using tarnview::testsupport::PathSwapper;
using tarnview::testsupport::TempDir;

// Calls `look` over and over for two seconds, long enough to meet the swap many times.
void repeatFor2s(const std::function<void()>& look) {
  // The steady clock keeps a change of the system time from stretching or cutting the loop. The
  // end is checked only between calls, so a `look` that blocks is never interrupted here; the
  // tests with a pipe therefore run this under finishesWithin.
  const auto end = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < end) look();
}

// Opening a pipe for reading normally waits until someone opens it for writing, and nobody does
// here. A read that trusted an earlier look at the path would hang on the first unlucky swap.
TEST(SwappedFilesLinux, FileContainsDoesNotWaitOnAPipeSwappedInForItsTarget) {
  TempDir temp;
  FileTree tree(temp);
  tree.dir(".continue");
  tree.file("regular", "localhost:11434");
  const std::string fifo = tree.path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PathSwapper swapper(tree.path(".continue/config.json"), {tree.path("regular"), fifo});
  EXPECT_TRUE(finishesWithin(
      [&] {
        repeatFor2s([&] {
          (void)FileContains({"~/.continue/config.json"}, {"localhost"}, 0, {temp.path()});
        });
      },
      20s, fifo));
}

// The pipe sits behind a symbolic link this time, so following the link at the moment of opening
// would be enough to block.
TEST(SwappedFilesLinux, TheDiskWalkDoesNotFollowALinkSwappedInForAModelFile) {
  TempDir temp;
  FileTree tree(temp);
  tree.dir("models");
  tree.file("regular", std::string("GGUF\x03\0\0\0", 8));
  const std::string fifo = tree.path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink(fifo.c_str(), tree.path("link").c_str()), 0);
  PathSwapper swapper(tree.path("models/m.gguf"), {tree.path("regular"), tree.path("link")});
  // A minimum size of 0 lets the eight-byte file qualify; with a larger one the walk would drop it
  // by size and never reach the open that is under test.
  const MagicRule rule{"gguf", "47475546", 0, {".gguf"}, 0, {"~/models"}, 3};
  EXPECT_TRUE(finishesWithin(
      [&] { repeatFor2s([&] { (void)WalkMagic({rule}, {temp.path()}, {}, 10s); }); }, 20s, fifo));
}

TEST(SwappedFilesLinux, DirSummaryDoesNotGoThroughALinkSwappedInForADirectory) {
  TempDir temp;
  FileTree tree(temp);
  tree.file("store/blob", "1");
  tree.file("real/blob", "22");
  tree.file("elsewhere/big", std::string(1000, 'x'));
  ASSERT_EQ(::symlink(tree.path("elsewhere").c_str(), tree.path("link").c_str()), 0);
  PathSwapper swapper(tree.path("store/sub"), {tree.path("real"), tree.path("link")});
  // Keeps the maximum of all rounds, since a single pass through the link is a failure. The honest
  // total is at most 3: 1 byte in "store/blob" and 2 in "real/blob" when that is swapped in. Going
  // through the link would add 1000.
  int64_t mostBytes = 0;
  repeatFor2s(
      [&] { mostBytes = std::max(mostBytes, DirSummary(tree.path("store"), "", 100).Bytes); });
  EXPECT_LE(mostBytes, 3) << "counted a file reached through the link";
}

}  // namespace
}  // namespace tarnview::collectors
