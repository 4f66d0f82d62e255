/*
 * Supplies the two parts of a PowerShell launch: the executable's full path and an argument list
 * that ends with the script.
 */
#include "collectors/powershell.h"

#include "platform/files/system32.h"

namespace tarnview::collectors {

std::string PowerShellPath() {
  return platform::system32("WindowsPowerShell\\v1.0\\powershell.exe");
}

std::vector<std::string> powerShellArguments(const std::string& script) {
  return {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command", script};
}

}  // namespace tarnview::collectors
