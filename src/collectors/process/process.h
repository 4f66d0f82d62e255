#pragma once

#include <cstdint>
#include <string>

namespace tarnview::collectors {

// One running process as the inventory reports it.
struct Process {
  int64_t PID = 0;
  int64_t PPID = 0;
  std::string User;  // empty on Windows
  std::string Exe;
  std::string Name;  // short name, without ".exe"
  std::string Args;
};

}  // namespace tarnview::collectors
