#include "agent/daemon/daemon_loop.h"

#include <chrono>
#include <memory>
#include <optional>

#include "agent/daemon/cadence.h"
#include "agent/daemon/config_reload.h"
#include "agent/daemon/report_answer.h"
#include "agent/daemon/retry_backoff.h"
#include "agent/daemon/rules_refresh.h"
#include "agent/enroll_command.h"
#include "agent/redact.h"
#include "agent/report.h"
#include "agent/version.h"
#include "base/time/duration_text.h"
#include "base/url/url_redaction.h"
#include "transport/http_error.h"

namespace tarnview::agent {
namespace {

using std::chrono::nanoseconds;

constexpr std::chrono::seconds kEnrollmentRetryWait{60};
constexpr std::chrono::hours kRevokedIdleWait{1};
constexpr std::string_view kReportPath = "/v1/report";

class DaemonLoop {
 public:
  DaemonLoop(DaemonEnvironment& env, const base::OneShotEvent& stop) : env_(env), stop_(stop) {}

  base::Status run() {
    if (base::Status started = start(); !started) {
      env_.reportStartFailure(started.error().text(), logFile_);
      return started;
    }
    if (!enrolUntilDone()) return {};
    prepareScanning();
    while (scanCycle()) {
    }
    return {};
  }

 private:
  base::Status start();
  bool enrolUntilDone();
  void prepareScanning();
  // False once the stop signal ended one of its waits.
  bool scanCycle();
  rules::ScanResult scan(const collectors::SysInfo& sys, bool full);
  nanoseconds actOnRefusal(const base::Error& error, const collectors::SysInfo& sys);
  void reenrol(const collectors::SysInfo& sys);
  void log(const std::string& line) { env_.log.log(line); }
  bool waitUnlessStopped(nanoseconds duration) {
    return env_.clock.waitUnlessStopped(duration, stop_);
  }

  DaemonEnvironment& env_;
  const base::OneShotEvent& stop_;
  config::Config config_;
  std::unique_ptr<ConsoleLink> console_;
  rules::LoadedPack pack_;
  StatusRecord status_;
  Cadence cadence_;
  bool revoked_ = false;
  bool logFile_ = false;  // the log went to its file
};

base::Status DaemonLoop::start() {
  // Asked before anything is written, acted on only once the start line is in the log.
  const base::Status stateDirUsable = env_.stateDirUsable(env_.defaultStateDir());
  config::LoadResult loaded = env_.loadConfig();
  config_ = std::move(loaded.config);
  // The log file is in the state directory: until that is secured, a link or a user's directory
  // in it could carry the agent's writes elsewhere, so the lines stay on standard error.
  if (stateDirUsable) logFile_ = env_.setupLogging(config_);
  if (loaded.error) log("warning: config file ignored: " + redactErr(*loaded.error).text());
  log("tarnview " + std::string(agentVersion) + " starting (config from " + config_.Source +
      ", server " + base::redactedUrl(config_.ServerURL) + ", heartbeat " +
      std::to_string(config_.HeartbeatMinutes) + "m, full scan " +
      std::to_string(config_.FullScanMinutes) + "m)");
  for (const std::string& note : env_.startNotes) log(note);
  if (!stateDirUsable) {
    return base::fail("refusing to run: state directory could not be secured (" +
                      stateDirUsable.error().text() + ")");
  }
  base::Result<std::unique_ptr<ConsoleLink>> console = env_.connect(config_);
  if (!console) return base::fail("identity: " + redactErr(console.error()).text());
  console_ = std::move(*console);
  status_.Version = agentVersion;
  status_.ServerURL = config_.ServerURL;
  status_.ConfigSource = config_.Source;
  return {};
}

bool DaemonLoop::enrolUntilDone() {
  while (!console_->Enrolled()) {
    config_ = reloadConfig(config_, env_.loadConfig, env_.log);
    env_.stashPolicyToken(config_);
    const transport::Facts facts = enrollInfo(env_.scanner.CollectSysInfo());
    base::Status enrolled = console_->Enroll(config_.EnrollmentToken, facts);
    if (enrolled) {
      log("enrolled as " + console_->DeviceID());
      env_.clearEnrollmentToken();
      return true;
    }
    const std::string why = redactErr(enrolled.error()).text();
    status_.LastError = why;
    env_.writeStatus(config_.StateDir, status_);
    log("enrollment failed: " + why + " (retrying in 60s)");
    if (waitUnlessStopped(kEnrollmentRetryWait)) return false;
  }
  return true;
}

void DaemonLoop::prepareScanning() {
  status_.DeviceID = console_->DeviceID();
  pack_ = env_.packs.load(config_.StateDir);
  log("rule pack " + pack_.pack.Version + " loaded from " + pack_.source + " (" +
      std::to_string(pack_.pack.Rules.size()) + " rules)");
  refreshRules(*console_, env_.packs, config_.StateDir, pack_, env_.log);
  cadence_ = Cadence::startingAt(env_.clock.now(), std::chrono::minutes(config_.HeartbeatMinutes),
                                 std::chrono::minutes(config_.FullScanMinutes));
}

bool DaemonLoop::scanCycle() {
  // A revoked device only waits, for the rest of the process's life.
  while (revoked_) {
    if (waitUnlessStopped(kRevokedIdleWait)) return false;
  }
  const nanoseconds sinceLastFullScan = env_.clock.now() - cadence_.lastFullScan;
  const collectors::SysInfo sys = env_.scanner.CollectSysInfo();
  const bool full = cadence_.fullScanDue(sinceLastFullScan);
  const rules::ScanResult result = scan(sys, full);
  if (full) cadence_.lastFullScan = env_.clock.now();

  status_.RulesVersion = pack_.pack.Version;
  status_.LastScan = result.StartedAt;
  status_.LastScanKind = result.Kind;
  status_.OpenDetection = static_cast<std::int64_t>(result.Detections.size());

  base::Result<base::json::Value> answer =
      console_->Post(kReportPath, buildReport(result, pack_.pack.Version, sys));
  nanoseconds backoff{0};
  if (answer) {
    if (applyReportAnswer(*answer, config_, cadence_, status_)) {
      refreshRules(*console_, env_.packs, config_.StateDir, pack_, env_.log);
    }
  } else {
    backoff = actOnRefusal(answer.error(), sys);
  }
  env_.writeStatus(config_.StateDir, status_);
  if (waitUnlessStopped(cadence_.nextWait(backoff))) {
    log("stopping");
    return false;
  }
  return true;
}

rules::ScanResult DaemonLoop::scan(const collectors::SysInfo& sys, bool full) {
  rules::EvalOptions options;
  options.Full = full;
  options.ExcludePaths = config_.ExcludePaths;
  options.DisableFileScan = config_.FileScanDisabled();
  options.Logf = [&log = env_.log](const std::string& line) { log.log(line); };
  rules::ScanResult result = env_.scanner.Evaluate(pack_.pack, options, sys);

  log(result.Kind + " scan: " + std::to_string(result.Detections.size()) + " detections in " +
      base::formatDuration(base::roundDuration(result.Duration, std::chrono::milliseconds(1))) +
      " (" + std::to_string(result.Processes) + " processes, " +
      std::to_string(result.Listeners.size()) + " listeners)");
  for (const rules::Detection& d : result.Detections) {
    log("  [" + d.Confidence + "] " + d.RuleID + " (" + std::to_string(d.Evidence.size()) +
        " evidence)");
  }
  return result;
}

// The back-off before the next report: shorter than a heartbeat only after a 429.
nanoseconds DaemonLoop::actOnRefusal(const base::Error& error, const collectors::SysInfo& sys) {
  // Error texts can carry a URL of the console or proxy; its password stays out of both.
  const std::string why = redactErr(error).text();
  status_.LastReportOK = false;
  status_.LastError = why;
  log("report failed: " + why);
  const transport::HTTPError* refusal = error.find<transport::HTTPError>();
  if (refusal == nullptr) return {};
  if (refusal->Revoked()) {
    log("device revoked by the console; scanning stopped (reinstall with a new token to "
        "re-enroll)");
    revoked_ = true;
  } else if (refusal->Status == 429) {
    return backoffAfterRateLimit(*refusal);
  } else if (refusal->Unauthorized()) {
    reenrol(sys);
  }
  return {};
}

// One attempt per refused report, with the facts of this cycle's scan.
void DaemonLoop::reenrol(const collectors::SysInfo& sys) {
  log("server no longer recognizes this device; re-enrolling");
  config_ = reloadConfig(config_, env_.loadConfig, env_.log);
  base::Status enrolled = console_->Enroll(config_.EnrollmentToken, enrollInfo(sys));
  if (!enrolled) {
    log("re-enrollment failed: " + redactErr(enrolled.error()).text());
    return;
  }
  status_.DeviceID = console_->DeviceID();
  env_.clearEnrollmentToken();
  cadence_.makeNextScanFull(env_.clock.now());
}

}  // namespace

base::Status runDaemon(DaemonEnvironment& env, const base::OneShotEvent& stop) {
  return DaemonLoop(env, stop).run();
}

void runDaemonLoop(const base::OneShotEvent& stop, std::vector<std::string> startNotes) {
  DaemonEnvironment env = machineDaemonEnvironment();
  env.startNotes = std::move(startNotes);
  // Probe and stop-watching threads may still run: only ending the process at once is safe.
  if (base::Status ran = runDaemon(env, stop); !ran) env.log.fatal(ran.error().text());
}

}  // namespace tarnview::agent
