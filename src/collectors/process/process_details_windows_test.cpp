#include "collectors/process/process_details_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "collectors/process/process_snapshot_windows.h"
#include "collectors/process/processes.h"
#include "platform/processes/windows_command_line.h"
#include "testsupport/fake_tool.h"
#include "testsupport/killable_child.h"
#include "testsupport/test_children.h"

namespace tarnview::collectors {
namespace {

using ::testing::EndsWith;

// A child that sleeps for a minute; the directives after "sleep" never run.
testsupport::KillableChild startChild(const std::vector<std::string>& trailingArguments) {
  testsupport::TestCommand command = testsupport::sleeping(60);
  command.arguments.insert(command.arguments.end(), trailingArguments.begin(),
                           trailingArguments.end());
  auto child = testsupport::KillableChild::start(command.executable, command.arguments);
  if (!child) throw std::runtime_error(child.error().text());
  return std::move(*child);
}

std::string repeated(std::string_view text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// 20,000 "é" are 40,000 bytes of UTF-8: past 32 KiB, and within the system's 32,767 characters.
TEST(ProcessInterfacesWindows, ARunningProgramComesWithItsParentPathAndWholeCommandLine) {
  const std::string longArgument = repeated("\xC3\xA9", 20000);
  testsupport::KillableChild child = startChild({"print", longArgument});

  const std::vector<Process> processes = CollectProcesses();
  const auto found = std::find_if(processes.begin(), processes.end(),
                                  [&](const Process& p) { return p.PID == child.pid(); });
  ASSERT_NE(found, processes.end()) << "no process " << child.pid();
  EXPECT_EQ(found->PPID, static_cast<std::int64_t>(GetCurrentProcessId()));
  EXPECT_EQ(found->Name, "fake_tool");
  EXPECT_THAT(found->Exe, EndsWith("\\fake_tool.exe"));
  EXPECT_EQ(found->User, "");
  EXPECT_EQ(found->Args, platform::windowsCommandLine(testsupport::fakeToolPath(),
                                                      {"sleep", "60", "print", longArgument}));
}

// As for a process that ended after the snapshot. Process ids are multiples of four.
TEST(ProcessInterfacesWindows, AProcessThatIsGoneGivesEmptyFields) {
  EXPECT_EQ(processImagePath(0x7FFFFFF1), "");
  EXPECT_EQ(processCommandLine(0x7FFFFFF1), "");
}

TEST(ProcessInterfacesWindows, TheSnapshotListsThisProcess) {
  const auto snapshot = processSnapshot();
  ASSERT_TRUE(snapshot.has_value()) << snapshot.error().text();
  const auto self = std::find_if(snapshot->begin(), snapshot->end(), [](const SnapshotProcess& p) {
    return p.pid == static_cast<std::int64_t>(GetCurrentProcessId());
  });
  ASSERT_NE(self, snapshot->end());
  EXPECT_EQ(self->imageName, "tarnview_tests.exe");
}

// An id that now names a process other than the one listed (another creation time) gives no
// handle, and so no details; the listed process itself does.
TEST(ProcessInterfacesWindows, OnlyTheListedProcessIsHeld) {
  testsupport::KillableChild child = startChild({});
  const auto snapshot = processSnapshot();
  ASSERT_TRUE(snapshot.has_value()) << snapshot.error().text();
  const auto listed = std::find_if(snapshot->begin(), snapshot->end(),
                                   [&](const SnapshotProcess& p) { return p.pid == child.pid(); });
  ASSERT_NE(listed, snapshot->end());
  EXPECT_TRUE(holdListedProcess(*listed).valid());

  SnapshotProcess reused = *listed;
  reused.creationTime -= 1;
  EXPECT_FALSE(holdListedProcess(reused).valid());
}

}  // namespace
}  // namespace tarnview::collectors
