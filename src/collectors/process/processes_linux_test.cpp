/*
 * Runs CollectProcesses against the machine's real process list. Two tests start a program of
 * their own from a temporary directory and compare its row with what the helper reports; the third
 * looks at a kernel thread that is already running. Rows are looked up by pid, since the rest of
 * the list depends on the machine.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "collectors/process/processes.h"
#include "platform/files/whole_file.h"
#include "testsupport/named_process.h"
#include "testsupport/temp_dir.h"

namespace tarnview::collectors {
namespace {

// The pointer leads into the vector passed in, so that vector must outlive it; null when no row
// has the pid.
const Process* findPid(const std::vector<Process>& processes, int64_t pid) {
  auto found = std::find_if(processes.begin(), processes.end(),
                            [pid](const Process& p) { return p.PID == pid; });
  return found == processes.end() ? nullptr : &*found;
}

TEST(CollectProcessesLinux, FindsARunningProgramByItsExecutable) {
  testsupport::TempDir dir;
  auto server = testsupport::NamedProcess::start(dir.path(), "llama-server", {"--port", "0"});
  ASSERT_TRUE(server) << server.error().text();

  const std::vector<Process> processes = CollectProcesses();
  const Process* found = findPid(processes, server->pid());
  ASSERT_NE(found, nullptr);
  // The test process started the program itself, so it must be listed as the parent.
  EXPECT_EQ(found->PPID, ::getpid());
  EXPECT_EQ(found->Exe, server->executable());
  EXPECT_EQ(found->Name, "llama-server");
  EXPECT_EQ(found->Args, server->commandLine());
  EXPECT_FALSE(found->User.empty());

  const Process* self = findPid(processes, ::getpid());
  ASSERT_NE(self, nullptr);
  // Holds only while the test binary keeps this name.
  EXPECT_EQ(self->Name, "tarnview_tests");
}

// A user's process with a megabyte of arguments costs the scan its first 64 KiB.
TEST(CollectProcessesLinux, AHugeCommandLineIsReadOnlyAsFarAsItIsKept) {
  testsupport::TempDir dir;
  const std::string argument(100 << 10, 'a');  // the kernel takes at most 128 KiB an argument
  // Twelve arguments of 102,400 bytes make over 1.2 million bytes, far past the 65,536 that are
  // kept.
  auto holder = testsupport::NamedProcess::start(dir.path(), "python3",
                                                 std::vector<std::string>(12, argument));
  ASSERT_TRUE(holder) << holder.error().text();

  const std::vector<Process> processes = CollectProcesses();
  const Process* found = findPid(processes, holder->pid());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Name, "python3");
  ASSERT_EQ(found->Args.size(), 64u << 10);
  EXPECT_EQ(found->Args, holder->commandLine().substr(0, 64 << 10));
}

TEST(CollectProcessesLinux, KernelThreadsAreNamedByTheKernel) {
  // kthreadd is pid 2 on a whole machine; a container's pid namespace shows no kernel threads.
  auto comm = platform::readFile("/proc/2/comm");
  if (!comm || *comm != "kthreadd\n") GTEST_SKIP() << "no kernel threads visible";

  const std::vector<Process> processes = CollectProcesses();
  const Process* kthreadd = findPid(processes, 2);
  ASSERT_NE(kthreadd, nullptr);
  EXPECT_EQ(kthreadd->Name, "kthreadd");
  // With no executable and no command line to go by, the name can come only from the kernel's own
  // record.
  EXPECT_EQ(kthreadd->Exe, "");
  EXPECT_EQ(kthreadd->Args, "");
  EXPECT_EQ(kthreadd->User, "root");
}

}  // namespace
}  // namespace tarnview::collectors
