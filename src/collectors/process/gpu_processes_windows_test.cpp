/*
 * Tests the whole path from finding the tool to the parsed records, with fake tools installed at
 * the Windows locations where it is looked for.
 */
#include <gtest/gtest.h>

#include "collectors/process/gpu_processes.h"
#include "testsupport/fake_tool.h"

namespace tarnview::collectors {
namespace {

// Both arguments of the query, joined by a space.
constexpr char kQuery[] =
    "--query-compute-apps=pid,process_name,used_memory --format=csv,noheader,nounits";

TEST(NvidiaComputeAppsWindows, ReadsTheToolInTheSystemDirectory) {
  testsupport::FakeTools tools;
  tools.install(R"(C:\Windows\System32\nvidia-smi.exe)");
  tools.respond("nvidia-smi", kQuery,
                "4321, C:\\Program Files\\Ollama\\ollama.exe, 2048\r\n"
                "77, C:\\a,b\\llama-server.exe, 100\r\n"
                "99, python.EXE, [N/A]\r\n");
  // Process 99 reports no memory figure and is missing from the result.
  EXPECT_EQ(NvidiaComputeApps(),
            (std::vector<GPUProc>{{4321, "ollama", 2048}, {77, "llama-server", 100}}));
}

TEST(NvidiaComputeAppsWindows, FallsBackToTheNvsmiFolder) {
  testsupport::FakeTools tools;
  // Only the older folder holds the tool here, so the search must go past the system directory.
  tools.install(R"(C:\Program Files\NVIDIA Corporation\NVSMI\nvidia-smi.exe)");
  tools.respond("nvidia-smi", kQuery, "5, python.exe, 512\r\n");
  EXPECT_EQ(NvidiaComputeApps(), (std::vector<GPUProc>{{5, "python", 512}}));
}

TEST(NvidiaComputeAppsWindows, NoToolOrFailedToolGivesNothing) {
  EXPECT_TRUE(NvidiaComputeApps().empty());
  testsupport::FakeTools tools;
  tools.install(R"(C:\Windows\System32\nvidia-smi.exe)");
  // The reply holds a valid row but ends with status 9, so an empty result shows that the row was
  // thrown away.
  tools.respond("nvidia-smi", "*", "5, python.exe, 512\r\n", 9);
  EXPECT_TRUE(NvidiaComputeApps().empty());
}

}  // namespace
}  // namespace tarnview::collectors
