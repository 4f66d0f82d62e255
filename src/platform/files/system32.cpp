/*
 * Builds paths under the Windows system directory from the environment.
 */
#include "platform/files/system32.h"

#include "platform/files/path.h"
#include "platform/processes/env.h"

namespace tarnview::platform {

std::string system32(const std::string& name) {
  std::string root = getEnv("SystemRoot").value_or("");
  if (root.empty()) root = "C:\\Windows";
  // Naming the style keeps the Windows rules whatever the native style is.
  return joinPath(PathStyle::Windows, {root, "System32", name});
}

}  // namespace tarnview::platform
