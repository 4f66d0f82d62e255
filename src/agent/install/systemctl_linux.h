#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tarnview::agent {

// Where systemctl is looked for, in order. Never through PATH: install runs as root, and a
// directory on PATH that someone else can write must not choose the program root runs.
inline constexpr std::array<std::string_view, 2> kSystemctlPaths = {"/usr/bin/systemctl",
                                                                    "/bin/systemctl"};
// systemd creates this directory at boot when it is the init system.
inline constexpr std::string_view kSystemdRuntimeDir = "/run/systemd/system";

// The systemctl of a machine that runs systemd, run through the command runner with a deadline.
class Systemctl {
 public:
  // The first executable file among the candidates, when the runtime directory shows that
  // systemd is running; "systemd is not running on this machine" otherwise.
  static base::Result<Systemctl> locate(
      std::span<const std::string_view> candidates = kSystemctlPaths,
      std::string_view runtimeDir = kSystemdRuntimeDir);

  // Runs systemctl with the arguments; a failure names the command line and why it failed.
  base::Status call(const std::vector<std::string>& arguments) const;
  // call that also gives the output.
  base::Result<std::string> query(const std::vector<std::string>& arguments) const;

  const std::string& path() const { return path_; }

 private:
  explicit Systemctl(std::string path) : path_(std::move(path)) {}

  std::string path_;
};

}  // namespace tarnview::agent
