/*
 * Builds paths inside the Windows system directory and the PowerShell command line, and tests for
 * directories without throwing.
 */
#include "collectors/system_paths.h"

#include <filesystem>
#include <system_error>

#include "platform/env.h"
#include "platform/path.h"

namespace tarnview::collectors {

std::string system32(const std::string& name) {
  std::string root = platform::getEnv("SystemRoot").value_or("");
  // An empty value is treated like an unset one; otherwise the path would lose its root.
  if (root.empty()) root = "C:\\Windows";
  return platform::joinPath(platform::PathStyle::Windows, {root, "System32", name});
}

std::string PowerShellPath() { return system32("WindowsPowerShell\\v1.0\\powershell.exe"); }

std::vector<std::string> powerShellArguments(const std::string& script) {
  // "-Command" must stay directly before the script, because PowerShell takes what follows it as
  // command text.
  return {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command", script};
}

bool dirExists(const std::string& path) {
  std::error_code error;
  const std::filesystem::path native(std::u8string(path.begin(), path.end()));
  // A failure is reported through error, which is ignored, and the result is then false.
  return std::filesystem::is_directory(native, error);
}

}  // namespace tarnview::collectors
