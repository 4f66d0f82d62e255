#pragma once

#include <cstdint>
#include <string>

#include "agent/daemon/cadence.h"
#include "agent/status_file.h"
#include "base/json/json_value.h"
#include "config/config.h"

namespace tarnview::agent {

inline constexpr std::int64_t kHeartbeatMinutesMin = 1;
inline constexpr std::int64_t kHeartbeatMinutesMax = 1440;
inline constexpr std::int64_t kFullScanMinutesMax = 10080;
// A console's confidence word is short; a longer text is dropped rather than written to the
// status file every cycle.
inline constexpr std::size_t kConfidenceMaxBytes = 256;

// A JSON number cut toward zero; one beyond the 64-bit range (or beyond any double) counts as
// the lowest integer, so that clamping it gives the lower bound.
std::int64_t truncatedInteger(const base::json::Number& number);

// Applies the console's answer to an accepted report: the device confidence into the status,
// the heartbeat always and the full-scan interval only for a configuration of defaults.
// Members of another JSON type are ignored. True when the console says the rules are outdated.
bool applyReportAnswer(const base::json::Value& answer, const config::Config& config,
                       Cadence& cadence, StatusRecord& status);

}  // namespace tarnview::agent
