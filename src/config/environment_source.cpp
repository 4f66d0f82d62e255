/*
 * Builds a partial Config from the TARNVIEW_* variables for merging over the other sources. Values
 * are taken as they come: trimming the URL and bounding the minutes are left to the loader.
 */
#include "config/environment_source.h"

#include <charconv>
#include <string_view>

#include "base/text/split.h"
#include "base/unicode/unicode.h"

namespace tarnview::config {
namespace {

// A decimal integer with an optional sign, nothing else around it; 0 when it does not parse.
std::int64_t parseMinutes(std::string_view text) {
  // std::from_chars accepts a minus sign but no plus, so one plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return 0;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check rejects "7m", where parsing stops after the 7; the error check catches overflow,
  // as with 9223372036854775808.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

// Mirrors the conditions in merge, so a new field belongs in both. Negative minutes alone do not
// count.
bool contributes(const Config& c) {
  return !c.ServerURL.empty() || !c.EnrollmentToken.empty() || !c.Group.empty() ||
         c.HeartbeatMinutes > 0 || c.FullScanMinutes > 0 || !c.ExcludePaths.empty() ||
         c.DisableFileScan.has_value() || !c.ProxyURL.empty();
}

}  // namespace

std::optional<Config> configFromEnvironment(const EnvLookup& env) {
  Config c;
  c.ServerURL = env("TARNVIEW_SERVER_URL");
  c.EnrollmentToken = env("TARNVIEW_ENROLLMENT_TOKEN");
  c.Group = env("TARNVIEW_GROUP");
  c.HeartbeatMinutes = parseMinutes(env("TARNVIEW_HEARTBEAT_MINUTES"));
  c.FullScanMinutes = parseMinutes(env("TARNVIEW_FULL_SCAN_MINUTES"));
  if (const std::string paths = env("TARNVIEW_EXCLUDE_PATHS"); !paths.empty()) {
    for (std::string_view path : base::splitAt(paths, ';')) c.ExcludePaths.emplace_back(path);
  }
  // Any non-empty text makes the switch present, so "0" or "no" yields a false that overrides an
  // earlier true.
  if (const std::string disable = env("TARNVIEW_DISABLE_FILE_SCAN"); !disable.empty()) {
    c.DisableFileScan = disable == "1" || base::unicode::equalFold(disable, "true");
  }
  c.ProxyURL = env("TARNVIEW_PROXY_URL");
  // Without this the caller would merge an empty record and name the environment as the last
  // source.
  if (!contributes(c)) return std::nullopt;
  return c;
}

}  // namespace tarnview::config
