/*
 * Assembles the effective configuration from its sources, weakest first, and then normalizes it. A
 * broken source is skipped and its error kept beside the result, so the caller still gets a
 * filled-in Config. Normalizing comes last so that it applies to whichever source supplied a
 * value.
 */
#include "config/load.h"

#include "base/unicode/unicode.h"
#include "config/config_file.h"
#include "config/environment_source.h"
#include "config/policy.h"
#include "config/state_dirs.h"
#include "platform/state_protection/state_files.h"
#include "platform/state_protection/state_file_names.h"

namespace tarnview::config {
namespace {

// A config.json that fails to decode is left out entirely, even the members that decoded.
void mergeConfigFiles(LoadResult& result, const std::string& stateDir) {
  for (const std::string& path : configFilePathsIn(stateDir)) {
    base::Result<std::string> text = platform::readStateFile(path);
    // A file that cannot be read or is blank counts as absent: no error, and Source stays as it
    // was.
    if (!text || base::unicode::trimSpace(*text).empty()) continue;
    base::Result<Config> decoded = decodeConfigFile(*text);
    if (!decoded) {
      result.error = base::Error::wrap(path, decoded.error());
      continue;
    }
    merge(result.config, *decoded, std::string(platform::kConfigFileName));
  }
}

}  // namespace

LoadResult Load() { return loadFrom(machineLocations(), processEnv()); }

LoadResult loadFrom(const Locations& locations, const EnvLookup& env) {
  LoadResult result{Defaults(), std::nullopt};
  // Set here because merge leaves both directories alone.
  result.config.StateDir = locations.stateDir;
  result.config.LogDir = logDirIn(locations.stateDir);
  mergeConfigFiles(result, locations.stateDir);
  base::Result<Config> policy = readPolicy(locations.policy);
  if (policy) {
    merge(result.config, *policy, policySourceName());
  } else if (isBrokenPolicy(policy.error()) && !result.error) {
    // Reached only when no config.json error is held, so that one takes precedence.
    result.error = policy.error();
  }
  if (std::optional<Config> fromEnv = configFromEnvironment(env)) {
    merge(result.config, *fromEnv, "environment");
  }
  Config& c = result.config;
  while (!c.ServerURL.empty() && c.ServerURL.back() == '/') c.ServerURL.pop_back();
  c.HeartbeatMinutes = ClampMinutes(c.HeartbeatMinutes, 1, 1440);
  // Needs the heartbeat already bounded, as it is the lower limit here: a heartbeat of 30 raises a
  // full scan of 10 to 30.
  c.FullScanMinutes = ClampMinutes(c.FullScanMinutes, c.HeartbeatMinutes, 10080);
  return result;
}

}  // namespace tarnview::config
