#pragma once

#include <string>
#include <vector>

namespace tarnview::collectors {

// name inside the Windows system directory: %SystemRoot% (C:\Windows when unset or empty),
// "System32", name. The file need not exist.
std::string system32(const std::string& name);

// Windows PowerShell in the system directory.
std::string PowerShellPath();

// The arguments of every PowerShell call: no profile, no prompts, no execution policy, and the
// script as the command.
std::vector<std::string> powerShellArguments(const std::string& script);

// Whether path, following links, is a directory; every error gives false.
bool dirExists(const std::string& path);

}  // namespace tarnview::collectors
