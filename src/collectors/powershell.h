#pragma once

#include <string>
#include <vector>

namespace tarnview::collectors {

// Windows PowerShell in the system directory.
std::string PowerShellPath();

// The arguments of every PowerShell call: no profile, no prompts, no execution policy, and the
// script as the command.
std::vector<std::string> powerShellArguments(const std::string& script);

}  // namespace tarnview::collectors
