/*
 * Turns named policy values into a Config and marks the errors of an unusable policy. Each value
 * goes through one PolicyValues reader, and those that count fill a Config and set a shared found
 * flag. Without that flag the result is an error that carries no broken mark.
 */
#include "config/policy.h"

#include <algorithm>
#include <utility>

namespace tarnview::config {

base::Result<Config> policyFromValues(const PolicyValues& values) {
  Config c;
  bool found = false;
  const auto readText = [&](const char* name, std::string& field) {
    if (auto value = values.text(name); value && !value->empty()) {
      field = std::move(*value);
      found = true;
    }
  };
  // Zero counts as unset. The limit applies while the number is still unsigned, so a huge value
  // becomes upper and not a negative field: 5000 with upper 1440 gives 1440.
  const auto readMinutes = [&](const char* name, std::int64_t& field, std::uint64_t upper) {
    if (auto value = values.integer(name); value && *value != 0) {
      field = static_cast<std::int64_t>(std::min(*value, upper));
      found = true;
    }
  };
  readText("ServerURL", c.ServerURL);
  readText("EnrollmentToken", c.EnrollmentToken);
  readText("Group", c.Group);
  readMinutes("HeartbeatMinutes", c.HeartbeatMinutes, 1440);
  readMinutes("FullScanMinutes", c.FullScanMinutes, 10080);
  if (auto value = values.integer("DisableFileScan")) {
    // An integer of any size counts as found, but 1 alone gives true: 7 stores false.
    c.DisableFileScan = *value == 1;
    found = true;
  }
  if (auto value = values.texts("ExcludePaths"); value && !value->empty()) {
    c.ExcludePaths = std::move(*value);
    found = true;
  }
  readText("ProxyURL", c.ProxyURL);
  if (!found) return base::fail("registry key present but empty");
  return c;
}

namespace {
// Carries no data: its presence as a payload is the mark isBrokenPolicy looks for.
struct BrokenPolicy {};
}  // namespace

base::Error brokenPolicyError(std::string_view context, base::Error cause) {
  return base::Error::wrap(context, std::move(cause)).withPayload(BrokenPolicy{});
}

base::Error brokenPolicyError(std::string text) {
  return base::Error(std::move(text)).withPayload(BrokenPolicy{});
}

bool isBrokenPolicy(const base::Error& error) { return error.find<BrokenPolicy>() != nullptr; }

}  // namespace tarnview::config
