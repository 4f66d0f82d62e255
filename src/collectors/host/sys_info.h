#pragma once

#include <string>
#include <vector>

namespace tarnview::collectors {

// Facts that identify the machine, and the user profile directories that "~" expands over.
struct SysInfo {
  std::string Hostname;
  std::string OS;
  std::string OSVersion;
  std::string Arch;
  std::string Serial;
  std::string Model;
  std::string ConsoleUser;
  std::vector<std::string> IPs;
  std::vector<std::string> Homes;  // never serialised
};

}  // namespace tarnview::collectors
