/*
 * Supplies the starting values of a configuration and the rule by which one record is laid over
 * another. A caller starts from Defaults and then merges its sources from weakest to strongest,
 * since a later value replaces an earlier one. Empty texts, empty lists and minutes of zero or
 * less count as unset, so a source cannot use them to reset a field.
 */
#include "config/config.h"

#include "config/default_server.h"
#include "config/state_dirs.h"

namespace tarnview::config {
namespace {

void overlayText(std::string& target, const std::string& source) {
  if (!source.empty()) target = source;
}

void overlayMinutes(std::int64_t& target, std::int64_t source) {
  if (source > 0) target = source;
}

}  // namespace

Config Defaults() {
  Config config;
  config.ServerURL = std::string(defaultServerURL);
  config.Group = "default";
  config.HeartbeatMinutes = 5;
  config.FullScanMinutes = 360;
  config.StateDir = defaultStateDir();
  config.LogDir = defaultLogDir();
  config.Source = "defaults";
  return config;
}

std::int64_t ClampMinutes(std::int64_t value, std::int64_t lower, std::int64_t upper) {
  if (value < lower) return lower;
  if (value > upper) return upper;
  return value;
}

void merge(Config& target, const Config& source, std::string_view label) {
  overlayText(target.ServerURL, source.ServerURL);
  overlayText(target.EnrollmentToken, source.EnrollmentToken);
  overlayText(target.Group, source.Group);
  overlayMinutes(target.HeartbeatMinutes, source.HeartbeatMinutes);
  overlayMinutes(target.FullScanMinutes, source.FullScanMinutes);
  if (!source.ExcludePaths.empty()) target.ExcludePaths = source.ExcludePaths;
  // Tests presence, not the value: a source holding false still overrides an earlier true.
  if (source.DisableFileScan) target.DisableFileScan = source.DisableFileScan;
  overlayText(target.ProxyURL, source.ProxyURL);
  target.Source = std::string(label);
}

}  // namespace tarnview::config
