/*
 * Runs processesFromQuery against a fake PowerShell that prints prepared JSON, so no real process
 * list is read. The fixture installs the fake at PowerShellPath(), and each test registers its
 * answer before making the call. The checks cover decoding, output cut at the size allowance, and
 * a run that fails.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "collectors/powershell.h"
#include "collectors/process/process_query_windows.h"
#include "platform/output/process_logger.h"
#include "testsupport/captured_log.h"
#include "testsupport/fake_tool.h"

namespace tarnview::collectors {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::HasSubstr;

// The whole command line PowerShell must receive, so the fake answers nothing else.
constexpr const char* kQueryArguments =
    "-NoProfile -NonInteractive -ExecutionPolicy Bypass -Command Get-CimInstance Win32_Process | "
    "Select-Object ProcessId,ParentProcessId,Name,ExecutablePath,CommandLine | "
    "ConvertTo-Json -Compress";

// The first two rows carry null for the path and command line; the last has escaped backslashes
// and a trailing space for decoding and trimming to undo.
constexpr const char* kQueryOutput =
    "[{\"ProcessId\":0,\"ParentProcessId\":0,\"Name\":\"System Idle Process\","
    "\"ExecutablePath\":null,\"CommandLine\":null},"
    "{\"ProcessId\":4,\"ParentProcessId\":0,\"Name\":\"System\",\"ExecutablePath\":null,"
    "\"CommandLine\":null},"
    "{\"ProcessId\":5120,\"ParentProcessId\":4410,\"Name\":\"ollama.exe\","
    "\"ExecutablePath\":\"C:\\\\Program Files\\\\Ollama\\\\ollama.exe\","
    "\"CommandLine\":\"ollama serve \"}]\r\n";

class ProcessQueryWindows : public ::testing::Test {
 protected:
  void SetUp() override { tools_.install(PowerShellPath()); }
  testsupport::FakeTools tools_;
};

TEST_F(ProcessQueryWindows, DecodesTheProcessQuery) {
  tools_.respond("powershell", kQueryArguments, kQueryOutput);
  // Fields come in the order PID, PPID, User, Exe, Name, Args. The query does not ask for the
  // user, so that stays empty; null reads as empty too, and "ollama.exe" loses its suffix.
  EXPECT_THAT(processesFromQuery().value(),
              ElementsAre(FieldsAre(0, 0, "", "", "System Idle Process", ""),
                          FieldsAre(4, 0, "", "", "System", ""),
                          FieldsAre(5120, 4410, "", "C:\\Program Files\\Ollama\\ollama.exe",
                                    "ollama", "ollama serve")));
}

// One row of the query's output for a process whose command line is 32,000 "<", which
// ConvertTo-Json writes as "\u003c", six bytes each.
std::string paddedRow(int pid) {
  std::string commandLine;
  // The doubled backslash puts the escape itself into the output: 192,000 bytes a row that decode
  // to 32,000 characters.
  for (int i = 0; i < 32000; ++i) commandLine += "\\u003c";
  return "{\"ProcessId\":" + std::to_string(pid) +
         ",\"ParentProcessId\":4,\"Name\":\"pad.exe\",\"ExecutablePath\":null,"
         "\"CommandLine\":\"" +
         commandLine + "\"}";
}

// 45 such processes push the output past the 8 MiB allowance, cutting the 44th row.
TEST_F(ProcessQueryWindows, OutputCutAtTheAllowanceKeepsTheWholeRowsAndSaysSo) {
  std::string output = "[{\"ProcessId\":4,\"ParentProcessId\":0,\"Name\":\"System\"}";
  for (int pid = 1000; pid < 1045; ++pid) {
    output += ',';
    output += paddedRow(pid);
  }
  output += "]\r\n";
  // The 45 command lines alone come to 8,640,000 bytes, against an allowance of 8,388,608.
  ASSERT_GT(output.size(), 8u * 1024 * 1024);
  tools_.respond("powershell", kQueryArguments, output);
  // Capturing has to begin before the query runs, or its message would be missed.
  testsupport::CapturedLog log;

  const std::vector<Process> processes = processesFromQuery().value();

  // A padded row is about 192,100 bytes, so 43 of them fit (some 8.26 million bytes) and a 44th
  // does not (8.45 million). With the System row that leaves 44 processes, the last with pid 1000
  // + 42.
  ASSERT_EQ(processes.size(), 44u);
  EXPECT_EQ(processes.front().Name, "System");
  EXPECT_EQ(processes.back().PID, 1042);
  EXPECT_EQ(processes.back().Args, std::string(32000, '<'));
  EXPECT_THAT(
      log.text(),
      ::testing::HasSubstr("process list cut: the process query printed more than 8388608 bytes; "
                           "kept the first 44 processes"));
}

TEST_F(ProcessQueryWindows, FailedQueryIsAnErrorEvenWithOutput) {
  // The output is complete and would decode; the exit code of 1 alone must make the result an
  // error.
  tools_.respond("powershell", kQueryArguments, kQueryOutput, 1);
  const auto processes = processesFromQuery();
  ASSERT_FALSE(processes.has_value());
  EXPECT_THAT(processes.error().text(), HasSubstr("process query: "));
}

}  // namespace
}  // namespace tarnview::collectors
