#include "platform/processes/memory_limit_job_windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/text/decimal.h"
#include "platform/processes/command_runner.h"
#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/wine_windows.h"
#include "testsupport/fake_tool.h"

namespace tarnview::platform {
namespace {

using namespace std::chrono_literals;

// Entering a job cannot be undone, so each case runs in a child of the test, which reports a
// failed check on standard error and with exit code 1.
[[noreturn]] void failChild(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

MemoryLimitJob enterOrFail(std::size_t limit, std::function<void()> onLimit) {
  base::Result<MemoryLimitJob> job = MemoryLimitJob::enter(limit, std::move(onLimit));
  if (!job) failChild(job.error().text());
  return std::move(*job);
}

void childrenRunOutsideTheJob() {
  const MemoryLimitJob job = enterOrFail(std::size_t{1} << 30, [] {});
  if (!job.holds(GetCurrentProcess())) failChild("this process is not in the job");

  STARTUPINFOW startup{.cb = sizeof(STARTUPINFOW)};
  PROCESS_INFORMATION info{};
  std::wstring commandLine = L"fake_tool.exe sleep 30";
  const std::wstring toolPath = toUtf16(testsupport::fakeToolPath());
  if (!CreateProcessW(toolPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &info)) {
    failChild("start fake_tool: error " + std::to_string(GetLastError()));
  }
  const UniqueHandle child(info.hProcess);
  const UniqueHandle thread(info.hThread);
  const bool inherited = job.holds(child.get());
  TerminateProcess(child.get(), 1);
  if (inherited) failChild("a child was born into the job");

  // The command runner's own job still ends the child's whole tree at the deadline.
  const CommandResult result =
      run(std::chrono::steady_clock::now() + 3s, testsupport::fakeToolPath(),
          {"spawn", "3", "print-pid", "sleep", "60", "sleep", "60"});
  if (!result.error || result.error->text() != "killed at deadline") {
    failChild("the tool was not killed at its deadline");
  }
  const std::optional<std::int64_t> pid = base::parseDecimal(result.output);
  if (!pid) failChild("no process id in \"" + result.output + "\"");
  const UniqueHandle grandchild(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(*pid)));
  if (grandchild.valid() && WaitForSingleObject(grandchild.get(), 2000) != WAIT_OBJECT_0) {
    failChild("the tool's own child outlived the deadline");
  }
  std::_Exit(0);
}

TEST(MemoryLimitJob, HoldsThisProcessWhileTheToolsItStartsRunInJobsOfTheirOwn) {
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  EXPECT_EXIT(childrenRunOutsideTheJob(), ::testing::ExitedWithCode(0), "");
}

constexpr int kEndedAtLimit = 42;

// Commits memory in steps until the system refuses, then leaves the handler time to end the
// process; exit codes 2 and 3 say which of the two did not happen.
void commitPastTheLimit() {
  constexpr std::size_t kLimit = 64 << 20;
  const MemoryLimitJob job = enterOrFail(kLimit, [] { std::_Exit(kEndedAtLimit); });
  const base::Result<std::size_t> inForce = job.limitInForce();
  if (!inForce || *inForce != kLimit) failChild("the job reports no limit of 64 MiB");
  for (std::size_t committed = 0; committed < 16 * kLimit; committed += 16 << 20) {
    if (VirtualAlloc(nullptr, 16 << 20, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE) == nullptr) {
      Sleep(10'000);
      std::_Exit(3);
    }
  }
  std::_Exit(2);
}

TEST(MemoryLimitJob, ACommitPastTheLimitFailsAndTheHandlerEndsTheProcess) {
  if (runningUnderWine()) {
    GTEST_SKIP() << "Wine accepts a job's memory limit but neither enforces nor reports it";
  }
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  EXPECT_EXIT(commitPastTheLimit(), ::testing::ExitedWithCode(kEndedAtLimit), "");
}

}  // namespace
}  // namespace tarnview::platform
