// The daemon loop in-process, on a clock whose waits pass at once, against tools/test_console.py
// switched among the ways a console, or the network in front of it, can refuse. Every cycle is
// checked for what status.json says, how soon the agent asks again and how many requests it
// sends; over thousands of cycles the process must hold no more memory or descriptors than
// after the first round of every refusal.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "agent/daemon/console_link.h"
#include "agent/daemon/daemon_loop.h"
#include "agent/version.h"
#include "base/json/json_parser.h"
#include "platform/files/whole_file.h"
#include "platform/linux/unique_fd_linux.h"
#include "platform/network/http_client.h"
#include "testsupport/daemon_harness.h"
#include "testsupport/process_footprint.h"
#include "testsupport/run_program.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_console.h"

namespace tarnview::agent {
namespace {

using namespace std::chrono_literals;
using std::chrono::minutes;
using testsupport::ProcessFootprint;

// The test suite's soak; TARNVIEW_SOAK_CYCLES=10000 runs the long one (about a quarter of an
// hour on a two-core machine).
constexpr int kDefaultCycles = 1000;
// Refusals that hold the agent's exchange open end at its time-out whatever its length; a short
// one keeps the soak's real time bounded and the loop sees the same failed exchange.
constexpr std::chrono::milliseconds kSlowModeTimeout{200};
// A cycle sends its report and then at most one more request: the re-enrollment after a 401 or
// the rules download the answer asked for. The loop's start adds an enrollment and a rules
// download. The next cycle comes no sooner than a minute later: the console's heartbeat is at
// least a minute and so is the back-off after a 429.
constexpr int kAllowedRequestsPerMinute = 4;
constexpr int kAllowedReportsPerMinute = 1;
// After the first round of every refusal, the most the process may grow by the end.
constexpr std::int64_t kHeapAllowance = 512 << 10;
constexpr std::int64_t kResidentAllowance = 8 << 20;

// Where the agent's requests go.
enum class Route {
  Console,
  Down,          // a port where nothing listens
  UntrustedTls,  // a console whose certificate no one trusts
};

// One way of refusing, kept up for a number of cycles.
struct Fault {
  const char* name;
  std::string control;  // the console's mode, as POST /_control takes it
  Route route;
  // What last_error holds after a report in this mode; empty when the report is accepted.
  std::string reportError;
  int cycles;
  // The back-off the console's advice is worth; zero when none.
  minutes backoff{0};
  bool slow = false;
};

const std::vector<Fault>& faults() {
  static const std::vector<Fault> all = {
      {"down", R"({"mode": "normal"})", Route::Down, "Couldn't connect to server", 30},
      {"refusing", R"({"mode": "drop"})", Route::Console, "Empty reply from server", 30},
      {"slow headers", R"({"mode": "hang"})", Route::Console, "timed out", 3, {}, true},
      {"trickled body",
       R"({"mode": "trickle"})",
       Route::Console,
       "/v1/report cut short after ",
       3,
       {},
       true},
      {"oversized body", R"({"mode": "oversized"})", Route::Console, "/v1/report larger than ", 6},
      {"html", R"({"mode": "html"})", Route::Console, "bad json from server: ", 30},
      {"redirect loop", R"({"mode": "redirect-loop"})", Route::Console, "HTTP 302: ", 30},
      {"401 forever", R"({"mode": "unauthorized"})", Route::Console,
       R"(HTTP 401: {"error": "unauthorized"})", 30},
      // 119 seconds are worth 1 + 1 minutes.
      {"429 with advice", R"({"mode": "rate-limited", "retry_after_seconds": 119})", Route::Console,
       R"(HTTP 429: {"retry_after_seconds": 119})", 30, 2min},
      {"429 without advice", R"({"mode": "rate-limited", "retry_after_seconds": null})",
       Route::Console, R"(HTTP 429: {"retry_after_seconds": null})", 30, 1min},
      {"500 storm", R"({"mode": "server-error"})", Route::Console,
       "HTTP 500: internal server error", 30},
      {"untrusted certificate", R"({"mode": "normal"})", Route::UntrustedTls, "certificate", 30},
      // Last: after it the device only idles, so it ends the daemon's run.
      {"403 revoked", R"({"mode": "revoked"})", Route::Console, "HTTP 403: device revoked", 1},
  };
  return all;
}

// A TCP port that is taken but where nothing listens: connections to it are refused.
struct ClosedPort {
  platform::UniqueFd socket{::socket(AF_INET, SOCK_STREAM, 0)};
  int port = 0;

  ClosedPort() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* any = reinterpret_cast<sockaddr*>(&address);
    if (bind(socket.get(), any, length) != 0 || getsockname(socket.get(), any, &length) != 0) {
      throw std::runtime_error("cannot reserve a loopback port");
    }
    port = ntohs(address.sin_port);
  }
};

std::unique_ptr<testsupport::TestConsole> startConsole(std::vector<std::string> options) {
  options.insert(options.end(), {"--any-token", "--exit-after", "1800"});
  auto console = testsupport::TestConsole::start(options);
  if (!console) throw std::runtime_error(console.error().text());
  return std::move(*console);
}

// The test console serving HTTPS with a self-signed certificate made for this run.
std::unique_ptr<testsupport::TestConsole> startUntrustedConsole(const testsupport::TempDir& dir) {
  const std::string cert = dir.path("cert.pem"), key = dir.path("key.pem");
  base::Result<testsupport::ProgramRun> made = testsupport::runProgram(
      "/usr/bin/openssl",
      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
       "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
       key, "-out", cert});
  if (!made || made->exitCode != 0) throw std::runtime_error("openssl could not make a cert");
  return startConsole({"--cert", cert, "--key", key});
}

// Counts requests in the last minute of the fake clock, keeping the highest count seen.
class MinuteWindow {
 public:
  void add(DaemonClock::TimePoint at) {
    while (!times_.empty() && times_.front() <= at - 1min) times_.pop_front();
    times_.push_back(at);
    most = std::max(most, static_cast<int>(times_.size()));
  }
  int most = 0;

 private:
  std::deque<DaemonClock::TimePoint> times_;
};

class ConsoleFaultSoak {
 public:
  ConsoleFaultSoak()
      : console_(startConsole(testsupport::signedPackOptions())),
        untrusted_(startUntrustedConsole(certDir_)) {
    for (const Fault& fault : faults()) {
      rotation_.push_back(nullptr);  // an accepted report between refusals
      rotation_.push_back(&fault);
    }
    clock_.onWait = [this](std::size_t) { afterWait(); };
  }

  // One run of the daemon through the whole rotation, ending with the revocation.
  void runEpisode() {
    base::OneShotEvent stop;
    stop_ = &stop;
    idleWaits_ = 0;
    beginPhase(0);
    DaemonEnvironment env = environment();
    base::Status ran = runDaemon(env, stop);
    ASSERT_TRUE(ran) << ran.error().text();
    if (!::testing::Test::HasFailure()) {
      EXPECT_EQ(idleWaits_, 2) << "the run ended early";
    }
    if (++episodes_ == 1) warm_ = testsupport::sampleProcessFootprint();
    perRun_.push_back(last_);
  }

  int cycles() const { return cycles_; }
  void expectFlatFootprint() const;
  void printFigures(std::chrono::steady_clock::duration took) const;

 private:
  DaemonEnvironment environment();
  base::Result<platform::HttpResponse> send(platform::HttpRequest request);
  void beginPhase(std::size_t phase);
  void afterWait();
  void checkCycle(std::chrono::nanoseconds wait);
  void checkStatus(const Fault* fault);
  void checkIdle(std::chrono::nanoseconds wait);

  testsupport::TempDir stateDir_, certDir_;
  std::unique_ptr<testsupport::TestConsole> console_, untrusted_;
  ClosedPort closedPort_;
  testsupport::FakeDaemonClock clock_;
  testsupport::FakeScanner scanner_{clock_};
  std::vector<std::string> lines_;  // of the current cycle
  base::Logger logger_{[this](std::string_view line) {
                         constexpr std::size_t kPrefix = sizeof "2026/01/02 03:04:05 " - 1;
                         lines_.emplace_back(line.substr(kPrefix, line.size() - kPrefix - 1));
                       },
                       [] { return std::chrono::system_clock::time_point{}; },
                       [](std::chrono::system_clock::time_point) { return base::CivilTime{}; }};
  base::OneShotEvent* stop_ = nullptr;

  std::vector<const Fault*> rotation_;  // nullptr: the console accepts reports
  std::size_t phase_ = 0;
  int cyclesLeft_ = 0;
  minutes heartbeat_{5};
  minutes answeredBeat_{5};  // what an accepted report is answered with in this phase
  std::string confidence_;   // of the last accepted report
  int phasesBegun_ = 0;

  int cycles_ = 0, episodes_ = 0, idleWaits_ = 0;
  int requests_ = 0, requestsBeforeIdle_ = 0;
  int lastReportStatus_ = 0;  // 0 when the exchange failed
  std::string deviceID_;
  MinuteWindow requestWindow_, reportWindow_;
  ProcessFootprint warm_, last_, peak_;
  std::vector<ProcessFootprint> perRun_;  // at each run's last cycle
};

DaemonEnvironment ConsoleFaultSoak::environment() {
  config::Config config;
  config.Source = "defaults";
  config.ServerURL = console_->url();
  config.EnrollmentToken = "soak-token";
  config.HeartbeatMinutes = 5;
  config.FullScanMinutes = 360;
  config.StateDir = stateDir_.path();
  return DaemonEnvironment{
      .log = logger_,
      .clock = clock_,
      .scanner = scanner_,
      .defaultStateDir = [this] { return stateDir_.path(); },
      .stateDirUsable = [](const std::string&) { return base::Status{}; },
      .loadConfig =
          [config] {
            return config::LoadResult{config, std::nullopt};
          },
      .setupLogging = [](const config::Config&) { return false; },
      .connect = [this](const config::Config& c) -> base::Result<std::unique_ptr<ConsoleLink>> {
        base::Result<transport::Client> client = transport::Client::New(
            c.ServerURL, c.StateDir, std::string(agentVersion),
            [this](const platform::HttpRequest& request) { return send(request); });
        if (!client) return std::unexpected(client.error());
        return std::make_unique<ClientConsoleLink>(std::move(*client));
      },
      .stashPolicyToken = [](const config::Config&) {},
      .clearEnrollmentToken = [] {},
      .packs = {},
      .writeStatus = writeStatus,
      .reportStartFailure = [](std::string_view, bool) {},
  };
}

base::Result<platform::HttpResponse> ConsoleFaultSoak::send(platform::HttpRequest request) {
  const Fault* fault = rotation_[phase_];
  ++requests_;
  requestWindow_.add(clock_.now());
  const bool report = request.url.ends_with("/v1/report");
  if (report) reportWindow_.add(clock_.now());
  if (fault != nullptr && fault->route != Route::Console) {
    const std::string elsewhere = fault->route == Route::Down
                                      ? "http://127.0.0.1:" + std::to_string(closedPort_.port)
                                      : untrusted_->url();
    request.url.replace(0, console_->url().size(), elsewhere);
  }
  if (fault != nullptr && fault->slow) request.totalTimeout = kSlowModeTimeout;
  base::Result<platform::HttpResponse> response = platform::sendHttpRequest(request);
  if (report) lastReportStatus_ = response ? response->status : 0;
  return response;
}

void ConsoleFaultSoak::beginPhase(std::size_t phase) {
  phase_ = phase;
  const Fault* fault = rotation_[phase];
  cyclesLeft_ = fault == nullptr ? 2 : fault->cycles;
  std::string control = fault == nullptr ? "" : fault->control;
  if (fault == nullptr) {
    // Both heartbeats meet every refusal over the episodes, and a new confidence each time
    // shows whether the status keeps the last one through the refusals that follow.
    answeredBeat_ = (++phasesBegun_ + episodes_) % 2 == 0 ? 1min : 5min;
    control = R"({"mode": "normal", "answer": {"heartbeat_minutes": )" +
              std::to_string(answeredBeat_.count()) + R"(, "device_confidence": "c)" +
              std::to_string(phasesBegun_) + R"(", "rules_outdated": true}})";
  }
  base::Status set = console_->control(control);
  ASSERT_TRUE(set) << set.error().text();
}

void ConsoleFaultSoak::afterWait() {
  const std::chrono::nanoseconds wait = clock_.waits.back();
  clock_.waits.clear();
  if (requestsBeforeIdle_ != 0) {
    checkIdle(wait);
  } else {
    checkCycle(wait);
  }
  lines_.clear();
  scanner_.kinds.clear();
  scanner_.evaluatedVersions.clear();
  // One faulty cycle is enough to look at; the rest would repeat it thousands of times.
  if (::testing::Test::HasFailure()) stop_->set();
}

void ConsoleFaultSoak::checkCycle(std::chrono::nanoseconds wait) {
  const Fault* fault = rotation_[phase_];
  SCOPED_TRACE(std::string("cycle ") + std::to_string(cycles_ + 1) + ", " +
               (fault ? fault->name : "accepted"));
  ++cycles_;
  if (fault == nullptr) heartbeat_ = answeredBeat_;
  checkStatus(fault);

  const minutes backoff = fault ? fault->backoff : 0min;
  EXPECT_EQ(wait, backoff > 0min && backoff < heartbeat_ ? backoff : heartbeat_);

  last_ = testsupport::sampleProcessFootprint();
  if (episodes_ > 0) {
    peak_.residentBytes = std::max(peak_.residentBytes, last_.residentBytes);
    peak_.heapBytes = std::max(peak_.heapBytes, last_.heapBytes);
    peak_.openDescriptors = std::max(peak_.openDescriptors, last_.openDescriptors);
  }

  if (fault != nullptr && fault == &faults().back()) {
    requestsBeforeIdle_ = requests_;
  } else if (--cyclesLeft_ == 0) {
    beginPhase(phase_ + 1);
  }
}

// status.json must say what the console or the network really did in this cycle. The file is
// removed after each look, so the next cycle has to write it again.
void ConsoleFaultSoak::checkStatus(const Fault* fault) {
  const std::string path = stateDir_.path("status.json");
  base::Result<std::string> text = platform::readFile(path);
  ASSERT_TRUE(text) << "no status.json after the cycle";
  std::filesystem::remove(path);
  base::Result<base::json::Value> status = base::json::parse(*text);
  ASSERT_TRUE(status && status->find("last_report_ok")) << *text;

  const bool accepted = fault == nullptr;
  if (accepted) confidence_ = "c" + std::to_string(phasesBegun_);
  if (deviceID_.empty()) deviceID_ = *status->find("device_id")->string();
  EXPECT_EQ(*status->find("last_report_ok")->boolean(), accepted) << *text;
  EXPECT_EQ(*status->find("device_id")->string(), deviceID_);
  EXPECT_EQ(*status->find("device_confidence")->string(), confidence_);
  EXPECT_EQ(*status->find("last_scan_kind")->string(), scanner_.kinds.back());
  const base::json::Value* lastError = status->find("last_error");
  if (accepted) {
    EXPECT_EQ(lastError, nullptr) << *text;
    EXPECT_EQ(lastReportStatus_, 200);
    return;
  }
  ASSERT_NE(lastError, nullptr) << *text;
  const std::string& error = *lastError->string();
  EXPECT_NE(error.find(fault->reportError), std::string::npos) << error;
  if (error.starts_with("HTTP ")) {
    EXPECT_TRUE(error.starts_with("HTTP " + std::to_string(lastReportStatus_) + ": ")) << error;
  }
  EXPECT_NE(std::find(lines_.begin(), lines_.end(), "report failed: " + error), lines_.end());
}

// A revoked device waits an hour at a time, sends nothing and writes no status.
void ConsoleFaultSoak::checkIdle(std::chrono::nanoseconds wait) {
  EXPECT_EQ(wait, 1h);
  EXPECT_EQ(requests_, requestsBeforeIdle_);
  EXPECT_FALSE(std::filesystem::exists(stateDir_.path("status.json")));
  if (++idleWaits_ == 2) {
    requestsBeforeIdle_ = 0;
    stop_->set();
  }
}

void ConsoleFaultSoak::expectFlatFootprint() const {
  EXPECT_LE(requestWindow_.most, kAllowedRequestsPerMinute);
  EXPECT_LE(reportWindow_.most, kAllowedReportsPerMinute);
  EXPECT_LE(last_.heapBytes - warm_.heapBytes, kHeapAllowance);
  if (testsupport::kResidentFollowsHeap) {
    EXPECT_LE(last_.residentBytes - warm_.residentBytes, kResidentAllowance);
  }
  EXPECT_EQ(last_.openDescriptors, warm_.openDescriptors);
  EXPECT_EQ(peak_.openDescriptors, warm_.openDescriptors);
}

void ConsoleFaultSoak::printFigures(std::chrono::steady_clock::duration took) const {
  std::printf(
      "console fault soak: %d cycles in %d runs, %.1f s; most requests in a simulated "
      "minute %d (allowed %d), reports %d (allowed %d)\n",
      cycles_, episodes_, std::chrono::duration<double>(took).count(), requestWindow_.most,
      kAllowedRequestsPerMinute, reportWindow_.most, kAllowedReportsPerMinute);
  auto line = [](const char* what, const ProcessFootprint& f) {
    std::printf("  %-10s rss %7lld KiB  heap %7lld KiB  fds %d\n", what,
                static_cast<long long>(f.residentBytes >> 10),
                static_cast<long long>(f.heapBytes >> 10), f.openDescriptors);
  };
  for (std::size_t run = 0; run < perRun_.size(); ++run) {
    line(("run " + std::to_string(run + 1)).c_str(), perRun_[run]);
  }
  line("peak", peak_);
}

int soakCycles() {
  const char* set = std::getenv("TARNVIEW_SOAK_CYCLES");
  return set != nullptr && std::atoi(set) > 0 ? std::atoi(set) : kDefaultCycles;
}

TEST(ConsoleFaultSoak, CyclesOfRefusalsLeaveTheAgentTruthfulPacedAndFlat) {
  const auto started = std::chrono::steady_clock::now();
  const int cycles = soakCycles();
  ConsoleFaultSoak soak;
  while (soak.cycles() < cycles && !::testing::Test::HasFailure()) soak.runEpisode();
  soak.printFigures(std::chrono::steady_clock::now() - started);
  if (!::testing::Test::HasFailure()) soak.expectFlatFootprint();
}

}  // namespace
}  // namespace tarnview::agent
