#include "agent/install/first_report_wait.h"

#include <optional>

#include "agent/status_file.h"
#include "base/json/json_reader.h"
#include "base/one_shot_event.h"
#include "platform/files/path.h"
#include "platform/files/whole_file.h"

namespace tarnview::agent {
namespace {

using namespace std::chrono_literals;

constexpr auto kLookInterval = 2s;

struct ReportOutcome {
  bool lastReportOK = false;
  std::string lastError;
};

void bindOutcome(base::json::Fields& f, ReportOutcome& o) {
  f.field("last_report_ok", o.lastReportOK);
  f.field("last_error", o.lastError);
}

std::optional<ReportOutcome> readOutcome(const std::string& statusFile) {
  base::Result<std::string> text = platform::readFile(statusFile);
  if (!text) return std::nullopt;
  base::Result<ReportOutcome> outcome = base::json::decode<ReportOutcome>(*text, bindOutcome);
  if (!outcome) return std::nullopt;
  return *outcome;
}

}  // namespace

FirstReport waitForFirstReport(std::chrono::nanoseconds limit, DaemonClock& clock,
                               const std::string& stateDir) {
  const std::string statusFile = platform::joinPath(stateDir, kStatusFileName);
  const DaemonClock::TimePoint deadline = clock.now() + limit;
  const base::OneShotEvent neverStopped;
  FirstReport seen;
  while (clock.now() < deadline) {
    if (std::optional<ReportOutcome> outcome = readOutcome(statusFile)) {
      if (outcome->lastReportOK) return {.reported = true};
      seen.lastError = outcome->lastError;
    }
    clock.waitUnlessStopped(kLookInterval, neverStopped);
  }
  return seen;
}

}  // namespace tarnview::agent
