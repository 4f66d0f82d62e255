/*
 * Checks parseComputeApps on one text that mixes good and malformed lines.
 */
#include "collectors/process/gpu_processes.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

TEST(ParseComputeApps, DecodesTheToolsCsvLines) {
  // The lines end in CRLF, LF or nothing at all.
  const std::string csv =
      "4321, C:\\Program Files\\Ollama\\ollama.exe, 2048\r\n"
      "99, python.EXE, 512\r\n"
      "77, C:\\a,b\\llama-server.exe, 100\r\n"
      "12, /usr/bin/python3, [N/A]\r\n"
      "x, a.exe, 5\r\n"
      "13, two fields\r\n"
      "\r\n"
      "14, .exe, 1\n"
      "15, C:\\tools\\exe, 3";
  // ".exe" leaves an empty name but keeps its record, "python.EXE" keeps its upper-case ending,
  // and "exe" has no dot to strip.
  const std::vector<GPUProc> want{{4321, "ollama", 2048},
                                  {99, "python.EXE", 512},
                                  {77, "llama-server", 100},
                                  {14, "", 1},
                                  {15, "exe", 3}};
  EXPECT_EQ(parseComputeApps(csv), want);
  EXPECT_TRUE(parseComputeApps("").empty());
}

}  // namespace
}  // namespace tarnview::collectors
