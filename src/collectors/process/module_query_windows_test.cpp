/*
 * Runs the module query against a fake PowerShell with prepared output, and compares the parsed
 * paths by process id.
 */
#include "collectors/process/module_query_windows.h"

#include <gtest/gtest.h>

#include "collectors/powershell.h"
#include "collectors/process/module_lines.h"
#include "testsupport/fake_tool.h"

namespace tarnview::collectors {
namespace {

// Further off than the query's own 45 seconds, so the caller's deadline does not decide here.
const auto kFarAway = std::chrono::steady_clock::now() + std::chrono::hours(1);

// What the fake PowerShell sees: the fixed arguments and the script, joined with spaces.
std::string powerShellCall(const std::vector<int64_t>& pids) {
  return "-NoProfile -NonInteractive -ExecutionPolicy Bypass -Command " + moduleListScript(pids);
}

TEST(ModuleQueryWindows, ListsModulesOfTheProcessesInOneCall) {
  testsupport::FakeTools tools;
  tools.install(PowerShellPath());
  // The lines of the two processes alternate, and the last has an id but no path. The result
  // groups them by id, keeps the printed order within each, and gains nothing from the empty path.
  tools.respond("powershell", powerShellCall({20, 7}),
                "20|C:\\py\\llama.dll\r\n7|C:\\node\\node.exe\r\n20|C:\\py\\python.exe\r\n"
                "7|C:\\Windows\\System32\\ntdll.dll\r\n20|\r\n");
  EXPECT_EQ(modulesFromQuery({20, 7}, kFarAway).value(),
            (ModulePaths{{7, {R"(C:\node\node.exe)", R"(C:\Windows\System32\ntdll.dll)"}},
                         {20, {R"(C:\py\llama.dll)", R"(C:\py\python.exe)"}}}));
}

TEST(ModuleQueryWindows, OutputBeforeAFailureStillCounts) {
  testsupport::FakeTools tools;
  tools.install(PowerShellPath());
  tools.respond("powershell", powerShellCall({20}), "20|C:\\py\\llama.dll\r\n", 1);
  // Differs from the call for 20 in having no output, which turns the same failure into an error.
  tools.respond("powershell", powerShellCall({21}), "", 1);
  EXPECT_EQ(modulesFromQuery({20}, kFarAway).value(), (ModulePaths{{20, {R"(C:\py\llama.dll)"}}}));
  EXPECT_FALSE(modulesFromQuery({21}, kFarAway).has_value());
}

}  // namespace
}  // namespace tarnview::collectors
