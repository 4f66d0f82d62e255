// The console's answer to a report, decoded by the client and applied by the daemon: the
// intervals it sets stay within their bounds.
#include <chrono>

#include "agent/daemon/report_answer.h"
#include "canned_console.h"
#include "config/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  using std::chrono::minutes;
  // Static, so that the answer outlives the call that hands it to the client; each run replaces
  // its body before posting.
  static fuzz::CannedAnswer answer;
  transport::Client& client = fuzz::enrolledClientAnswering(answer);
  answer.body = fuzz::textOf(data, size);
  base::Result<base::json::Value> decoded = client.Post("/v1/report", base::json::Value());
  // An answer that the client refuses is a valid outcome and never reaches the daemon's side.
  if (!decoded) return 0;

  const config::Config config = config::Defaults();
  // The cadence starts from the default configuration, so the bounds below must hold both for
  // intervals the answer changes and for those it leaves alone.
  agent::Cadence cadence{minutes(config.HeartbeatMinutes), minutes(config.FullScanMinutes), {}};
  agent::StatusRecord status;
  agent::applyReportAnswer(*decoded, config, cadence, status);
  fuzz::expect(cadence.heartbeat >= minutes(agent::kHeartbeatMinutesMin) &&
                   cadence.heartbeat <= minutes(agent::kHeartbeatMinutesMax),
               "the heartbeat stays within its bounds");
  // The lower bound is the configured heartbeat, not the one the answer may just have set in
  // cadence.heartbeat.
  fuzz::expect(cadence.fullScan >= minutes(config.HeartbeatMinutes) &&
                   cadence.fullScan <= minutes(agent::kFullScanMinutesMax),
               "the full-scan interval stays within its bounds");
  fuzz::expect(status.LastReportOK, "an accepted report is recorded as such");
  return 0;
}
