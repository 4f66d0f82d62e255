#include "agent/daemon/report_answer.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace tarnview::agent {
namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

std::chrono::nanoseconds clampedMinutes(const base::json::Number& number, std::int64_t lower,
                                        std::int64_t upper) {
  return std::chrono::minutes(config::ClampMinutes(truncatedInteger(number), lower, upper));
}

}  // namespace

std::int64_t truncatedInteger(const base::json::Number& number) {
  const std::optional<double> value = number.toDouble();
  if (!value || std::isnan(*value) || *value >= kTwoTo63 || *value < -kTwoTo63) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return static_cast<std::int64_t>(*value);
}

bool applyReportAnswer(const base::json::Value& answer, const config::Config& config,
                       Cadence& cadence, StatusRecord& status) {
  status.LastReportOK = true;
  status.LastError.clear();
  if (const base::json::Value* confidence = answer.find("device_confidence")) {
    const std::string* text = confidence->string();
    if (text && text->size() <= kConfidenceMaxBytes) status.Confidence = *text;
  }
  if (const base::json::Value* heartbeat = answer.find("heartbeat_minutes")) {
    if (const base::json::Number* n = heartbeat->number()) {
      cadence.heartbeat = clampedMinutes(*n, kHeartbeatMinutesMin, kHeartbeatMinutesMax);
    }
  }
  // A full-scan interval set by an administrator (file, policy or environment) stays theirs.
  if (const base::json::Value* fullScan = answer.find("full_scan_minutes");
      fullScan && config.Source == "defaults") {
    if (const base::json::Number* n = fullScan->number()) {
      cadence.fullScan = clampedMinutes(*n, config.HeartbeatMinutes, kFullScanMinutesMax);
    }
  }
  const base::json::Value* outdated = answer.find("rules_outdated");
  return outdated && outdated->boolean() && *outdated->boolean();
}

}  // namespace tarnview::agent
