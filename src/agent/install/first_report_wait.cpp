#include "agent/install/first_report_wait.h"

#include "agent/status_file.h"
#include "base/json/json_reader.h"
#include "base/one_shot_event.h"
#include "platform/files/path.h"
#include "platform/state_protection/state_files.h"
#include "platform/state_protection/state_file_names.h"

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

}  // namespace

std::optional<FirstReport> firstReportIn(std::string_view statusText) {
  base::Result<ReportOutcome> outcome = base::json::decode<ReportOutcome>(statusText, bindOutcome);
  if (!outcome) return std::nullopt;
  if (outcome->lastReportOK) return FirstReport{.reported = true};
  return FirstReport{.lastError = std::move(outcome->lastError)};
}

FirstReport waitForFirstReport(std::chrono::nanoseconds limit, DaemonClock& clock,
                               const std::string& stateDir) {
  const std::string statusFile = platform::joinPath(stateDir, platform::kStatusFileName);
  const DaemonClock::TimePoint deadline = clock.now() + limit;
  const base::OneShotEvent neverStopped;
  FirstReport seen;
  while (clock.now() < deadline) {
    if (base::Result<std::string> text = platform::readStateFile(statusFile)) {
      if (std::optional<FirstReport> now = firstReportIn(*text)) {
        if (now->reported) return *now;
        seen = std::move(*now);
      }
    }
    clock.waitUnlessStopped(kLookInterval, neverStopped);
  }
  return seen;
}

}  // namespace tarnview::agent
