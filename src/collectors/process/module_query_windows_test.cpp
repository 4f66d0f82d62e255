#include "collectors/process/module_query_windows.h"

#include <gtest/gtest.h>

#include "collectors/powershell.h"
#include "collectors/process/loaded_libs.h"
#include "collectors/process/module_lines.h"
#include "testsupport/fake_tool.h"

namespace tarnview::collectors {
namespace {

// What the fake PowerShell sees: the fixed arguments and the script, joined with spaces.
std::string powerShellCall(const std::vector<int64_t>& pids) {
  return "-NoProfile -NonInteractive -ExecutionPolicy Bypass -Command " + moduleListScript(pids);
}

TEST(ModuleQueryWindows, ListsModulesOfTheSelectedProcessesInOneCall) {
  testsupport::FakeTools tools;
  tools.install(PowerShellPath());
  tools.respond("powershell", powerShellCall({20, 7}),
                "20|C:\\py\\llama.dll\r\n7|C:\\node\\node.exe\r\n20|C:\\py\\python.exe\r\n"
                "7|C:\\Windows\\System32\\ntdll.dll\r\n20|\r\n");
  const std::vector<Process> processes{
      {20, 1, "", "", "python", ""}, {9, 1, "", "", "pythonw", ""}, {7, 1, "", "", "node", ""}};
  const ModuleLister lister = [](const std::vector<int64_t>& pids) {
    return modulesFromQuery(pids).value();
  };
  EXPECT_EQ(LoadedLibs(processes, {"python", "node"}, 40, lister),
            (std::vector<LoadedLib>{{7, "node", R"(C:\Windows\System32\ntdll.dll)"},
                                    {7, "node", R"(C:\node\node.exe)"},
                                    {20, "python", R"(C:\py\llama.dll)"},
                                    {20, "python", R"(C:\py\python.exe)"}}));
}

TEST(ModuleQueryWindows, OutputBeforeAFailureStillCounts) {
  testsupport::FakeTools tools;
  tools.install(PowerShellPath());
  tools.respond("powershell", powerShellCall({20}), "20|C:\\py\\llama.dll\r\n", 1);
  tools.respond("powershell", powerShellCall({21}), "", 1);
  EXPECT_EQ(modulesFromQuery({20}).value(), (ModulePaths{{20, {R"(C:\py\llama.dll)"}}}));
  EXPECT_FALSE(modulesFromQuery({21}).has_value());
}

}  // namespace
}  // namespace tarnview::collectors
