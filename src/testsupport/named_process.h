#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace tarnview::testsupport {

// A process that runs until the object goes away, started from a copy of the system shell
// saved under a chosen file name, so that its executable path and name are that file's.
// Its command line is the path, "-c", a script that waits, then `arguments`. Built into the
// test binary only, on Linux.
class NamedProcess {
 public:
  static base::Result<NamedProcess> start(const std::string& dir, const std::string& fileName,
                                          const std::vector<std::string>& arguments);

  NamedProcess(NamedProcess&& other) noexcept;
  NamedProcess& operator=(NamedProcess&&) = delete;
  NamedProcess(const NamedProcess&) = delete;
  NamedProcess& operator=(const NamedProcess&) = delete;
  ~NamedProcess();

  int pid() const { return pid_; }
  const std::string& executable() const { return executable_; }
  // The command line as the process inventory shows it: the arguments joined by spaces.
  const std::string& commandLine() const { return commandLine_; }

 private:
  NamedProcess(int pid, std::string executable, std::string commandLine)
      : pid_(pid), executable_(std::move(executable)), commandLine_(std::move(commandLine)) {}

  int pid_ = -1;
  std::string executable_;
  std::string commandLine_;
};

}  // namespace tarnview::testsupport
