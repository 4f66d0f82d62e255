#include "agent/install/systemctl_linux.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "platform/files/directory_creation.h"
#include "platform/processes/command_runner.h"

namespace tarnview::agent {
namespace {

// A restart waits for the old agent to stop (the unit allows it 30 seconds) and for the new one
// to be started; a reload on a busy machine takes a few seconds.
constexpr std::chrono::seconds kSystemctlDeadline{60};

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string commandLine(const std::vector<std::string>& arguments) {
  std::string line = "systemctl";
  for (const std::string& argument : arguments) line += ' ' + argument;
  return line;
}

}  // namespace

base::Result<Systemctl> Systemctl::locate(std::span<const std::string_view> candidates,
                                          std::string_view runtimeDir) {
  if (platform::isDirectory(std::string(runtimeDir))) {
    for (std::string_view candidate : candidates) {
      if (isExecutableFile(std::string(candidate))) return Systemctl(std::string(candidate));
    }
  }
  return base::fail("systemd is not running on this machine");
}

base::Status Systemctl::call(const std::vector<std::string>& arguments) const {
  if (base::Result<std::string> output = query(arguments); !output) {
    return base::fail(output.error());
  }
  return {};
}

base::Result<std::string> Systemctl::query(const std::vector<std::string>& arguments) const {
  platform::CommandResult result =
      platform::run(std::chrono::steady_clock::now() + kSystemctlDeadline, path_, arguments);
  if (result.error) return base::fail(base::Error::wrap(commandLine(arguments), *result.error));
  return std::move(result.output);
}

}  // namespace tarnview::agent
