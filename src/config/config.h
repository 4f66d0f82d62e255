#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnview::config {

// The agent's configuration, assembled from defaults, config.json, the machine policy and the
// environment, each later source overriding the fields it sets.
struct Config {
  std::string ServerURL;
  std::string EnrollmentToken;
  std::string Group;
  std::int64_t HeartbeatMinutes = 0;
  std::int64_t FullScanMinutes = 0;
  std::vector<std::string> ExcludePaths;
  std::optional<bool> DisableFileScan;
  std::string ProxyURL;
  // Never configurable: always the machine's state and log directories.
  std::string StateDir;
  std::string LogDir;
  // The last source merged: "defaults", "config.json", "registry" (Windows) or "policy file"
  // (Linux), or "environment".
  std::string Source;

  bool FileScanDisabled() const { return DisableFileScan.value_or(false); }

  bool operator==(const Config&) const = default;
};

Config Defaults();

// The lower bound when value is below it, else the upper bound when value is above that, else
// value; the lower bound wins when the bounds cross.
std::int64_t ClampMinutes(std::int64_t value, std::int64_t lower, std::int64_t upper);

// Overlays the fields that source sets onto target (texts when non-empty, minutes when
// positive, a non-empty list as a whole, a present switch) and records label as its Source.
void merge(Config& target, const Config& source, std::string_view label);

}  // namespace tarnview::config
