/*
 * Works out the configuration an install writes: existingConfiguration reads what is there, and
 * installedConfiguration picks server, token and group one by one from the options, the old file
 * or a default.
 */
#include "agent/install/install_config.h"

#include "base/unicode/unicode.h"
#include "config/config_file.h"
#include "config/default_server.h"
#include "platform/files/whole_file.h"

namespace tarnview::agent {
namespace {

// Empty means not given, so an option cannot clear a stored value: given "" with kept "finance"
// and fallback "default" yields "finance".
std::string firstGiven(const std::string& given, const std::string& kept,
                       std::string_view fallback) {
  if (!given.empty()) return given;
  if (!kept.empty()) return kept;
  return std::string(fallback);
}

}  // namespace

config::Config installedConfiguration(const installOpts& options,
                                      const std::optional<config::Config>& existing) {
  const config::Config kept = existing.value_or(config::Config());
  config::Config cfg;
  cfg.ServerURL = firstGiven(options.Server, kept.ServerURL, config::defaultServerURL);
  cfg.EnrollmentToken = firstGiven(options.Token, kept.EnrollmentToken, "");
  cfg.Group = firstGiven(options.Group, kept.Group, "default");
  return cfg;
}

std::optional<config::Config> existingConfiguration(const std::string& path) {
  const base::Result<std::string> text = platform::readFile(path);
  // A blank file is sorted out here, before the decoder has to judge it.
  if (!text || base::unicode::trimSpace(*text).empty()) return std::nullopt;
  base::Result<config::Config> decoded = config::decodeConfigFile(*text);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

}  // namespace tarnview::agent
