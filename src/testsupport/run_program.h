#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace tarnview::testsupport {

struct ProgramRun {
  int exitCode;
  std::string out;
  std::string err;
  // The processes the program started, counted by runProgramCountingChildren; -1 otherwise.
  int childrenStarted = -1;
};

// Runs the program at path with args, waits for it and captures its standard output and error.
// Built into the test binary only.
base::Result<ProgramRun> runProgram(const std::string& path, const std::vector<std::string>& args);

// runProgram with the program and everything it starts in a job of their own, which counts
// them (Windows only).
base::Result<ProgramRun> runProgramCountingChildren(const std::string& path,
                                                    const std::vector<std::string>& args);

}  // namespace tarnview::testsupport
