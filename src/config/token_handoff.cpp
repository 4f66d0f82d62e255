/*
 * Moves an enrollment token from the policy into config.json, and later removes it from both. The
 * functions without a Locations argument pass the machine's own to their counterparts ending in
 * At, which do the work.
 */
#include "config/token_handoff.h"

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "config/config_file.h"
#include "config/policy.h"
#include "config/state_dirs.h"
#include "platform/files/path.h"
#include "platform/state_protection/state_files.h"
#include "platform/state_protection/state_file_names.h"

namespace tarnview::config {
namespace {

void removeTokenMember(const std::string& path) {
  base::Result<std::string> text = platform::readStateFile(path);
  if (!text) return;
  base::Result<base::json::Value> document = base::json::decodeObject(*text);
  // Nothing is written unless a member was erased, so a file without the token, or one that
  // doesn't decode as an object, keeps its exact bytes.
  if (!document || !document->erase("enrollment_token")) return;
  base::Result<std::string> rewritten =
      base::json::encodeSorted(*document, base::json::Style::Indented);
  if (!rewritten) return;
  (void)platform::writeStateFileAtomic(path, *rewritten, 0600);
}

}  // namespace

void StashPolicyToken(const Config& config) { stashPolicyTokenAt(config, machineLocations()); }

void stashPolicyTokenAt(const Config& config, const Locations& locations) {
  // Source names the last source merged: a policy token stays put when the environment was merged
  // after it.
  if (config.EnrollmentToken.empty() || config.Source != policySourceName()) return;
  const std::string path = platform::joinPath(locations.stateDir, platform::kConfigFileName);
  if (!WriteConfigFile(path, config)) return;
  clearPolicyToken(locations.policy);
}

void ClearEnrollmentToken() { clearEnrollmentTokenAt(machineLocations()); }

void clearEnrollmentTokenAt(const Locations& locations) {
  for (const std::string& path : configFilePathsIn(locations.stateDir)) removeTokenMember(path);
  clearPolicyToken(locations.policy);
}

}  // namespace tarnview::config
