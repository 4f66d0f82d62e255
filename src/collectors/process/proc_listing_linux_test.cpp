#include "collectors/process/proc_listing_linux.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "testsupport/temp_dir.h"

namespace tarnview::collectors {
namespace {

// Targets longer than the first buffer come back whole, not cut at its end.
TEST(ProcLinkTarget, ReadsShortAndLongTargetsWhole) {
  testsupport::TempDir temp;
  for (const std::size_t length : {1, 255, 256, 257, 1000}) {
    const std::string target(length, 't');
    const std::string link = temp.path("link" + std::to_string(length));
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(procLinkTarget(link), target) << length;
  }
  EXPECT_EQ(procLinkTarget(temp.path("missing")), std::nullopt);
}

// A record is read through the directory of the process it was opened for: once that process
// is gone, nothing more is read, whoever has its id by then.
TEST(ProcDirectory, ReadsItsOwnProcessAndNothingOnceItIsGone) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  std::optional<ProcDirectory> dir = ProcDirectory::open(child);
  ASSERT_TRUE(dir);
  EXPECT_EQ(dir->text("stat").rfind(std::to_string(child) + " (", 0), 0u);
  EXPECT_EQ(dir->text("stat", 3), std::to_string(child).substr(0, 3));
  EXPECT_TRUE(dir->linkTarget("exe"));

  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(dir->text("stat"), "");
  EXPECT_EQ(dir->text("cmdline"), "");
  EXPECT_FALSE(dir->linkTarget("exe"));
  EXPECT_FALSE(ProcDirectory::open(child));
}

}  // namespace
}  // namespace tarnview::collectors
