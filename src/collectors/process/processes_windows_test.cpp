#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "collectors/powershell.h"
#include "collectors/process/processes.h"
#include "testsupport/fake_tool.h"

namespace tarnview::collectors {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::IsEmpty;

// The whole command line PowerShell must receive, so the fake answers nothing else.
constexpr const char* kQueryArguments =
    "-NoProfile -NonInteractive -ExecutionPolicy Bypass -Command Get-CimInstance Win32_Process | "
    "Select-Object ProcessId,ParentProcessId,Name,ExecutablePath,CommandLine | "
    "ConvertTo-Json -Compress";

constexpr const char* kQueryOutput =
    "[{\"ProcessId\":0,\"ParentProcessId\":0,\"Name\":\"System Idle Process\","
    "\"ExecutablePath\":null,\"CommandLine\":null},"
    "{\"ProcessId\":4,\"ParentProcessId\":0,\"Name\":\"System\",\"ExecutablePath\":null,"
    "\"CommandLine\":null},"
    "{\"ProcessId\":5120,\"ParentProcessId\":4410,\"Name\":\"ollama.exe\","
    "\"ExecutablePath\":\"C:\\\\Program Files\\\\Ollama\\\\ollama.exe\","
    "\"CommandLine\":\"ollama serve \"}]\r\n";

class CollectProcessesWindows : public ::testing::Test {
 protected:
  void SetUp() override { tools_.install(PowerShellPath()); }
  testsupport::FakeTools tools_;
};

TEST_F(CollectProcessesWindows, DecodesTheProcessQuery) {
  tools_.respond("powershell", kQueryArguments, kQueryOutput);
  EXPECT_THAT(CollectProcesses(),
              ElementsAre(FieldsAre(0, 0, "", "", "System Idle Process", ""),
                          FieldsAre(4, 0, "", "", "System", ""),
                          FieldsAre(5120, 4410, "", "C:\\Program Files\\Ollama\\ollama.exe",
                                    "ollama", "ollama serve")));
}

TEST_F(CollectProcessesWindows, FailedQueryGivesNothingEvenWithOutput) {
  tools_.respond("powershell", kQueryArguments, kQueryOutput, 1);
  EXPECT_THAT(CollectProcesses(), IsEmpty());
}

}  // namespace
}  // namespace tarnview::collectors
