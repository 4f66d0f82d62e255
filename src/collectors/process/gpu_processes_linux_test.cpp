/*
 * Runs computeAppsFrom against small shell scripts in place of the real tool, so launching,
 * argument passing and parsing are tested together.
 */
#include <gtest/gtest.h>

#include "collectors/process/gpu_processes.h"
#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::collectors {
namespace {

std::string writeTool(const testsupport::TempDir& dir, const std::string& body) {
  const std::string path = dir.path("nvidia-smi");
  EXPECT_TRUE(platform::writeFile(path, "#!/bin/sh\n" + body + "\n", 0755));
  return path;
}

TEST(ComputeAppsFrom, AsksForComputeAppsAsBareCsv) {
  testsupport::TempDir dir;
  // The script exits with 2 unless both arguments match exactly, so the record expected below also
  // proves what was asked.
  const std::string tool =
      writeTool(dir,
                "[ \"$1\" = --query-compute-apps=pid,process_name,used_memory ] || exit 2\n"
                "[ \"$2\" = --format=csv,noheader,nounits ] || exit 2\n"
                "printf '4321, /usr/local/bin/ollama, 2048\\n99, python3, [N/A]\\n'");
  EXPECT_EQ(computeAppsFrom(tool), (std::vector<GPUProc>{{4321, "ollama", 2048}}));
}

TEST(ComputeAppsFrom, FailedRunGivesNothing) {
  testsupport::TempDir dir;
  // The script prints a valid row and then exits with 9: the failure must outweigh the output.
  EXPECT_TRUE(computeAppsFrom(writeTool(dir, "echo '1, a, 5'; exit 9")).empty());
  EXPECT_TRUE(computeAppsFrom(dir.path("missing")).empty());
}

}  // namespace
}  // namespace tarnview::collectors
