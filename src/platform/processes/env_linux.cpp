/*
 * Wraps the C library's environment calls, turning a failed change into an error that names the
 * call and the variable.
 */
#include <stdlib.h>

#include <cerrno>

#include "platform/linux/errno_error_linux.h"
#include "platform/processes/env.h"

extern char** environ;

namespace tarnview::platform {

std::optional<std::string> getEnv(const std::string& name) {
  const char* value = ::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  // Copied, since a later setenv or unsetenv may change what getenv points to.
  return std::string(value);
}

base::Status setEnv(const std::string& name, const std::string& value) {
  // The 1 replaces a value that is already set; with 0 the old one would stay and the call still
  // succeed.
  if (::setenv(name.c_str(), value.c_str(), 1) != 0) {
    return base::fail(errnoError("setenv " + name, errno));
  }
  return {};
}

base::Status unsetEnv(const std::string& name) {
  if (::unsetenv(name.c_str()) != 0) return base::fail(errnoError("unsetenv " + name, errno));
  return {};
}

std::vector<std::string> environment() {
  std::vector<std::string> entries;
  // A null pointer ends the array, and environ itself can be null, as after clearenv.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    entries.emplace_back(*entry);
  }
  return entries;
}

}  // namespace tarnview::platform
