#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent/daemon/daemon_environment.h"
#include "agent/daemon/daemon_loop.h"
#include "base/logger.h"
#include "base/one_shot_event.h"
#include "transport/http_error.h"

namespace tarnview::testsupport {

using namespace std::chrono_literals;

// A clock that never sleeps: each wait is recorded and moves time on by its length, unless
// the test's hook sets the stop signal first.
class FakeDaemonClock : public agent::DaemonClock {
 public:
  TimePoint now() override { return now_; }
  bool waitUnlessStopped(std::chrono::nanoseconds duration,
                         const base::OneShotEvent& stop) override {
    waits.push_back(duration);
    if (onWait) onWait(waits.size());
    if (stop.isSet()) return true;
    now_ += duration;
    return false;
  }
  void advance(std::chrono::nanoseconds d) { now_ += d; }

  std::vector<std::chrono::nanoseconds> waits;
  // Called with the number of the wait (1 for the first) before it passes.
  std::function<void(std::size_t)> onWait;

 private:
  TimePoint now_{std::chrono::hours(1000)};
};

// The console's side as a script: answers are taken in order, and once a queue is empty every
// call succeeds (reports answered with {}, rules served at the version in use).
struct ConsoleScript {
  std::string deviceID;  // empty: not enrolled
  std::deque<base::Status> enrollments;
  std::deque<base::Result<base::json::Value>> answers;
  std::deque<base::Result<transport::RulesDownload>> downloads;
  std::string servedVersion = "pack-1";

  std::vector<std::string> enrollTokens;
  std::vector<std::chrono::nanoseconds> postTimes;  // of each report, on the fake clock
  int fetches = 0;
  int enrolledDevices = 0;
};

class ScriptedConsole : public agent::ConsoleLink {
 public:
  ScriptedConsole(ConsoleScript& script, FakeDaemonClock& clock) : script_(script), clock_(clock) {}
  bool Enrolled() const override { return !script_.deviceID.empty(); }
  std::string DeviceID() const override { return script_.deviceID; }
  base::Status Enroll(std::string_view token, const transport::Facts&) override {
    script_.enrollTokens.emplace_back(token);
    base::Status outcome = take(script_.enrollments, base::Status{});
    if (outcome) script_.deviceID = "dev_" + std::to_string(++script_.enrolledDevices);
    return outcome;
  }
  base::Result<base::json::Value> Post(std::string_view, const base::json::Value&) override {
    script_.postTimes.push_back(clock_.now().time_since_epoch());
    return take(script_.answers, base::Result<base::json::Value>(base::json::Value::Object{}));
  }
  base::Result<transport::RulesDownload> FetchRules() override {
    ++script_.fetches;
    return take(script_.downloads, base::Result<transport::RulesDownload>(transport::RulesDownload{
                                       script_.servedVersion, "sig", script_.servedVersion}));
  }

 private:
  template <class T>
  static T take(std::deque<T>& queue, T otherwise) {
    if (queue.empty()) return otherwise;
    T next = std::move(queue.front());
    queue.pop_front();
    return next;
  }
  ConsoleScript& script_;
  FakeDaemonClock& clock_;
};

// Scans that find what the test says and take fake time: fast ones a second, full ones as
// long as fullScanTime.
class FakeScanner : public agent::Scanner {
 public:
  explicit FakeScanner(FakeDaemonClock& clock) : clock_(clock) {}
  collectors::SysInfo CollectSysInfo() override {
    ++collections;
    return {.Hostname = "host-1", .OS = "linux"};
  }
  rules::ScanResult Evaluate(const rules::Pack& pack, const rules::EvalOptions& options,
                             const collectors::SysInfo&) override {
    kinds.push_back(options.Full ? "full" : "fast");
    evaluatedVersions.push_back(pack.Version);
    lastOptions = options;
    rules::ScanResult result;
    result.Kind = kinds.back();
    result.Duration = options.Full ? fullScanTime : 1s;
    result.Detections = detections;
    result.Processes = 42;
    clock_.advance(result.Duration);
    return result;
  }

  std::vector<rules::Detection> detections;
  std::chrono::nanoseconds fullScanTime = 1s;
  std::vector<std::string> kinds;
  std::vector<std::string> evaluatedVersions;
  rules::EvalOptions lastOptions;
  int collections = 0;

 private:
  FakeDaemonClock& clock_;
};

inline transport::HTTPError refusal(int status, std::string body) {
  return transport::HTTPError{status, std::move(body)};
}

inline base::Result<base::json::Value> refused(int status, std::string body = "") {
  return std::unexpected(refusal(status, std::move(body)).toError());
}

// One daemon run against fakes; the test fills in the script, then calls run().
class DaemonHarness {
 public:
  DaemonHarness() {
    config.Source = "defaults";
    config.ServerURL = "https://console.example.com";
    config.EnrollmentToken = "token-1";
    config.HeartbeatMinutes = 5;
    config.FullScanMinutes = 360;
    config.StateDir = "/state";
    config.LogDir = "/state/logs";
    clock.onWait = [this](std::size_t n) {
      // No test needs this many waits: a loop that never stops would otherwise hang the test.
      if (n == stopAtWait || n > 100000) stop.set();
    };
  }

  // Runs the loop until the stop signal set at wait number stopAtWait ends it.
  base::Status run() {
    agent::DaemonEnvironment env{
        .log = logger,
        .clock = clock,
        .scanner = scanner,
        .defaultStateDir = [] { return std::string("/default-state"); },
        .stateDirUsable =
            [this](const std::string& dir) {
              events.push_back("state dir check " + dir);
              return stateDirAnswer;
            },
        .loadConfig =
            [this] {
              events.push_back("load config");
              if (loads.empty()) return config::LoadResult{config, std::nullopt};
              config::LoadResult next = std::move(loads.front());
              loads.pop_front();
              return next;
            },
        .setupLogging =
            [this](const config::Config&) {
              events.push_back("setup logging");
              return true;
            },
        .connect =
            [this](const config::Config& c) -> base::Result<std::unique_ptr<agent::ConsoleLink>> {
          events.push_back("connect " + c.ServerURL);
          if (connectError) return std::unexpected(*connectError);
          return std::make_unique<ScriptedConsole>(console, clock);
        },
        .stashPolicyToken =
            [this](const config::Config& c) { events.push_back("stash " + c.EnrollmentToken); },
        .clearEnrollmentToken = [this] { events.push_back("clear token"); },
        .packs = {.load = [this](const std::string&) { return loadPack(); },
                  .save = [this](const std::string&, std::string_view pack,
                                 std::string_view) -> base::Status {
                    if (saveError) return std::unexpected(*saveError);
                    storedVersion = std::string(pack);
                    return {};
                  }},
        .writeStatus =
            [this](const std::string& dir, const agent::StatusRecord& s) {
              statuses.push_back({dir, s});
            },
        .reportStartFailure =
            [this](std::string_view message, bool logFile) {
              startFailures.push_back(std::string(message) + (logFile ? " (log file)" : ""));
            },
        .startNotes = startNotes,
    };
    return agent::runDaemon(env, stop);
  }

  std::vector<std::string> linesWith(std::string_view text) const {
    std::vector<std::string> found;
    for (const std::string& l : lines) {
      if (l.find(text) != std::string::npos) found.push_back(l);
    }
    return found;
  }

  struct StatusWrite {
    std::string stateDir;
    agent::StatusRecord status;
  };

  config::Config config;  // what every load returns unless `loads` says otherwise
  std::deque<config::LoadResult> loads;
  base::Status stateDirAnswer;
  std::optional<base::Error> connectError;
  std::optional<base::Error> saveError;
  std::string storedVersion = "pack-1";
  std::size_t stopAtWait = 1;
  std::vector<std::string> startNotes;

  FakeDaemonClock clock;
  ConsoleScript console;
  FakeScanner scanner{clock};
  base::OneShotEvent stop;
  std::vector<std::string> lines;   // log lines without prefix and line break
  std::vector<std::string> events;  // the environment's calls, in order
  std::vector<StatusWrite> statuses;
  std::vector<std::string> startFailures;  // each with " (log file)" when the log had its file

 private:
  rules::LoadedPack loadPack() {
    rules::LoadedPack loaded;
    loaded.pack.Version = storedVersion;
    loaded.pack.Rules.resize(3);
    loaded.source = storedVersion == "pack-1" ? "embedded" : "cache";
    return loaded;
  }

  base::Logger logger{[this](std::string_view line) {
                        constexpr std::size_t kPrefix = sizeof "2026/01/02 03:04:05 " - 1;
                        lines.emplace_back(line.substr(kPrefix, line.size() - kPrefix - 1));
                      },
                      [] { return std::chrono::system_clock::time_point{}; },
                      [](std::chrono::system_clock::time_point) { return base::CivilTime{}; }};
};

}  // namespace tarnview::testsupport
