/*
 * Builds the full path of a name in System32 under SystemRoot, taking C:\Windows when that
 * variable is unset or empty.
 */
#include "platform/system32.h"

#include "platform/env.h"
#include "platform/path.h"

namespace tarnview::platform {

std::string system32(const std::string& name) {
  std::string root = getEnv("SystemRoot").value_or("");
  if (root.empty()) root = "C:\\Windows";
  return joinPath(PathStyle::Windows, {root, "System32", name});
}

}  // namespace tarnview::platform
