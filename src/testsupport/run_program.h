#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace tarnview::testsupport {

struct ProgramRun {
  int exitCode;
  std::string out;
  std::string err;
};

// Runs the program at path with args, waits for it and captures its standard output and error.
// Built into the test binary only.
base::Result<ProgramRun> runProgram(const std::string& path, const std::vector<std::string>& args);

}  // namespace tarnview::testsupport
