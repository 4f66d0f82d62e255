#pragma once

#include <expected>
#include <ostream>
#include <span>
#include <string>

namespace tarnview::agent {

struct installOpts {
  std::string Token;
  std::string Server;
  std::string Group;
  bool NoStart = false;
};

struct uninstallOpts {
  bool Purge = false;
};

// Option parsers of the two commands; on help or an option error the texts are already written
// to err and the error value is the exit code.
std::expected<installOpts, int> parseInstallOpts(std::span<const std::string> args,
                                                 std::ostream& err);
std::expected<uninstallOpts, int> parseUninstallOpts(std::span<const std::string> args,
                                                     std::ostream& err);

}  // namespace tarnview::agent
