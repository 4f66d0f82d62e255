#include "agent/daemon/daemon_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "base/json/json_parser.h"
#include "testsupport/daemon_harness.h"

namespace tarnview::agent {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testsupport::DaemonHarness;
using testsupport::refused;
using namespace std::chrono_literals;

base::Result<base::json::Value> answer(const char* json) { return *base::json::parse(json); }

constexpr const char* kStartLine =
    "tarnview 0.4.5 starting (config from defaults, server https://console.example.com, "
    "heartbeat 5m, full scan 360m)";

TEST(DaemonLoop, StartsInOrderAndStopsAtTheCadenceWait) {
  DaemonHarness h;
  h.console.deviceID = "dev_0";
  h.scanner.detections = {
      {.RuleID = "ollama-proc", .Confidence = "confirmed", .Evidence = {"a", "b"}}};
  h.startNotes = {"memory limit of 512.0 MB a process (job object)"};

  ASSERT_TRUE(h.run());

  EXPECT_THAT(h.events, ElementsAre("state dir check /default-state", "load config",
                                    "setup logging", "connect https://console.example.com"));
  EXPECT_THAT(h.lines, ElementsAre(kStartLine, "memory limit of 512.0 MB a process (job object)",
                                   "rule pack pack-1 loaded from embedded (3 rules)",
                                   "fast scan: 1 detections in 1s (42 processes, 0 listeners)",
                                   "  [confirmed] ollama-proc (2 evidence)", "stopping"));
  EXPECT_EQ(h.console.fetches, 1);
  EXPECT_THAT(h.clock.waits, ElementsAre(5min));
  ASSERT_EQ(h.statuses.size(), 1u);
  const StatusRecord& s = h.statuses[0].status;
  EXPECT_EQ(h.statuses[0].stateDir, "/state");
  EXPECT_EQ(s.Version, "0.4.5");
  EXPECT_EQ(s.DeviceID, "dev_0");
  EXPECT_EQ(s.ServerURL, "https://console.example.com");
  EXPECT_EQ(s.ConfigSource, "defaults");
  EXPECT_EQ(s.RulesVersion, "pack-1");
  EXPECT_EQ(s.LastScanKind, "fast");
  EXPECT_TRUE(s.LastReportOK);
  EXPECT_EQ(s.OpenDetection, 1);
}

TEST(DaemonLoop, StartUpFailuresAreFatalAfterTheStartLine) {
  struct Case {
    const char* name;
    base::Status stateDir;
    std::optional<base::Error> connect;
    std::string fatal;
    bool logFile;
  };
  const Case cases[] = {
      {"not elevated", base::fail("not elevated"), std::nullopt,
       "refusing to run: state directory could not be secured (not elevated)", false},
      {"bad proxy",
       {},
       base::Error("invalid proxy_url \"http://u:secret@proxy:8080/\""),
       "identity: invalid proxy_url http://u:xxxxx@proxy:8080/",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DaemonHarness h;
    h.stateDirAnswer = c.stateDir;
    h.connectError = c.connect;
    base::Status ran = h.run();
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().text(), c.fatal);
    EXPECT_THAT(h.lines, ElementsAre(kStartLine));
    EXPECT_EQ(std::ranges::count(h.events, "setup logging"), c.logFile ? 1 : 0);
    EXPECT_THAT(h.startFailures, ElementsAre(c.fatal + (c.logFile ? " (log file)" : "")));
    EXPECT_THAT(h.clock.waits, IsEmpty());
    EXPECT_THAT(h.statuses, IsEmpty());
  }
}

TEST(DaemonLoop, UndecodableConfigWarnsBeforeTheStartLineWithTheSourceThatLoaded) {
  DaemonHarness h;
  h.console.deviceID = "dev_0";
  config::Config fromEnvironment = h.config;
  fromEnvironment.Source = "environment";
  h.loads.push_back({fromEnvironment, base::Error("/state/config.json: invalid character 'x'")});

  ASSERT_TRUE(h.run());
  ASSERT_GE(h.lines.size(), 2u);
  EXPECT_EQ(h.lines[0], "warning: config file ignored: /state/config.json: invalid character 'x'");
  EXPECT_THAT(h.lines[1], HasSubstr("(config from environment, "));
  EXPECT_EQ(h.events[2], "setup logging");
}

TEST(DaemonLoop, EnrolmentRetriesEveryMinuteAndRecordsEachFailure) {
  DaemonHarness h;
  h.console.enrollments = {
      base::fail("enroll: dial tcp https://u:pw@console.example.com/: refused"),
      base::fail("enroll: HTTP 401: unknown token")};
  config::Config second = h.config;
  second.EnrollmentToken = "token-2";
  // The start-up load, then one reload before each attempt.
  h.loads = {{h.config, std::nullopt},
             {h.config, std::nullopt},
             {h.config, std::nullopt},
             {second, std::nullopt}};
  h.stopAtWait = 3;

  ASSERT_TRUE(h.run());

  EXPECT_THAT(h.clock.waits, ElementsAre(60s, 60s, 5min));
  EXPECT_THAT(h.console.enrollTokens, ElementsAre("token-1", "token-1", "token-2"));
  EXPECT_EQ(h.scanner.collections, 3 + 1);
  EXPECT_THAT(
      h.linesWith("enroll"),
      ElementsAre("enrollment failed: enroll: dial tcp https://u:xxxxx@console.example.com/: "
                  "refused (retrying in 60s)",
                  "enrollment failed: enroll: HTTP 401: unknown token (retrying in 60s)",
                  "enrolled as dev_1"));
  const std::vector<std::string> handoff(h.events.begin() + 4, h.events.end());
  EXPECT_THAT(handoff, ElementsAre("load config", "stash token-1", "load config", "stash token-1",
                                   "load config", "stash token-2", "clear token"));
  ASSERT_EQ(h.statuses.size(), 3u);
  const StatusRecord& failed = h.statuses[0].status;
  EXPECT_EQ(failed.DeviceID, "");
  EXPECT_TRUE(failed.LastScan.isZero());
  EXPECT_EQ(failed.LastScanKind, "");
  EXPECT_FALSE(failed.LastReportOK);
  EXPECT_EQ(failed.LastError, "enroll: dial tcp https://u:xxxxx@console.example.com/: refused");
  EXPECT_EQ(h.statuses[2].status.DeviceID, "dev_1");
  EXPECT_EQ(h.statuses[2].status.LastError, "");
}

TEST(DaemonLoop, ReloadFailureKeepsThePreviousConfiguration) {
  DaemonHarness h;
  config::Config changed = h.config;
  changed.EnrollmentToken = "token-2";
  h.loads = {{h.config, std::nullopt}, {changed, base::Error("config.json: unexpected end")}};

  ASSERT_TRUE(h.run());
  EXPECT_THAT(h.console.enrollTokens, ElementsAre("token-1"));
  EXPECT_THAT(h.linesWith("reload"),
              ElementsAre("config reload failed, keeping previous: config.json: unexpected end"));
}

// The stop signal is seen only in the waits, and only the cadence wait says "stopping".
TEST(DaemonLoop, StopAtEachWait) {
  struct Case {
    const char* name;
    bool enrolled;
    std::vector<base::Result<base::json::Value>> answers;
    std::size_t stopAtWait;
    std::chrono::nanoseconds lastWait;
    bool stoppingLine;
  };
  const Case cases[] = {
      {"enrollment wait", false, {}, 1, 60s, false},
      {"cadence wait", true, {}, 1, 5min, true},
      {"idle wait after revocation", true, {refused(403, "device revoked")}, 3, 1h, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DaemonHarness h;
    if (c.enrolled)
      h.console.deviceID = "dev_0";
    else
      h.console.enrollments = {base::fail("offline")};
    h.console.answers = {c.answers.begin(), c.answers.end()};
    h.stopAtWait = c.stopAtWait;
    ASSERT_TRUE(h.run());
    ASSERT_EQ(h.clock.waits.size(), c.stopAtWait);
    EXPECT_EQ(h.clock.waits.back(), c.lastWait);
    EXPECT_EQ(h.linesWith("stopping").size(), c.stoppingLine ? 1u : 0u);
  }
}

TEST(DaemonLoop, FirstFullScanComesAHeartbeatInAndLaterOnesAfterTheIntervalFromTheLastEnd) {
  DaemonHarness h;
  h.console.deviceID = "dev_0";
  // A long disk walk shows that the interval counts from the end of the full scan.
  h.scanner.fullScanTime = 30min;
  h.stopAtWait = 80;

  ASSERT_TRUE(h.run());

  std::vector<std::size_t> fullCycles;
  for (std::size_t i = 0; i < h.scanner.kinds.size(); ++i) {
    if (h.scanner.kinds[i] == "full") fullCycles.push_back(i + 1);
  }
  EXPECT_THAT(fullCycles, ElementsAre(2, 74));
  ASSERT_EQ(h.statuses.size(), 80u);
  EXPECT_EQ(h.statuses[1].status.LastScanKind, "full");
}

TEST(DaemonLoop, ConsoleAnswersChangeTheCadenceAndConfidence) {
  DaemonHarness h;
  h.console.deviceID = "dev_0";
  h.console.answers = {answer(R"({"heartbeat_minutes": 0.5, "device_confidence": "high"})"),
                       answer(R"({"heartbeat_minutes": "7", "device_confidence": 3})"),
                       answer(R"({"heartbeat_minutes": 2000})")};
  h.stopAtWait = 3;

  ASSERT_TRUE(h.run());
  EXPECT_THAT(h.clock.waits, ElementsAre(1min, 1min, 1440min));
  EXPECT_EQ(h.statuses[1].status.Confidence, "high");
}

TEST(DaemonLoop, RateLimitShortensTheWaitOnlyBelowTheHeartbeat) {
  struct Case {
    const char* name;
    std::int64_t heartbeat;
    std::string body;
    std::chrono::nanoseconds wait;
  };
  const Case cases[] = {
      {"119 seconds", 5, R"({"retry_after_seconds": 119})", 2min},
      {"600 seconds is the heartbeat", 5, R"({"retry_after_seconds": 600})", 5min},
      {"no advice", 5, "", 1min},
      {"heartbeat of one minute", 1, R"({"retry_after_seconds": 240})", 1min},
      {"other refusal", 5, "", 5min},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DaemonHarness h;
    h.console.deviceID = "dev_0";
    h.config.HeartbeatMinutes = c.heartbeat;
    const int status = std::string(c.name) == "other refusal" ? 500 : 429;
    h.console.answers = {refused(status, c.body)};
    h.stopAtWait = 2;
    ASSERT_TRUE(h.run());
    EXPECT_THAT(h.clock.waits, ElementsAre(c.wait, std::chrono::minutes(c.heartbeat)));
    EXPECT_FALSE(h.statuses[0].status.LastReportOK);
    EXPECT_TRUE(h.statuses[1].status.LastReportOK);
  }
}

TEST(DaemonLoop, RevocationIdlesHourlyWithoutScanningOrWriting) {
  DaemonHarness h;
  h.console.deviceID = "dev_0";
  h.console.answers = {refused(403, "device revoked")};
  h.stopAtWait = 5;

  ASSERT_TRUE(h.run());

  EXPECT_THAT(h.clock.waits, ElementsAre(5min, 1h, 1h, 1h, 1h));
  EXPECT_EQ(h.console.postTimes.size(), 1u);
  EXPECT_EQ(h.scanner.kinds.size(), 1u);
  ASSERT_EQ(h.statuses.size(), 1u);
  EXPECT_EQ(h.statuses[0].status.LastError, "HTTP 403: device revoked");
  EXPECT_THAT(h.lines, ::testing::Contains("device revoked by the console; scanning stopped "
                                           "(reinstall with a new token to re-enroll)"));
}

TEST(DaemonLoop, ForbiddenWithoutRevocationKeepsScanning) {
  DaemonHarness h;
  h.console.deviceID = "dev_0";
  h.console.answers = {refused(403, "forbidden")};
  h.stopAtWait = 3;

  ASSERT_TRUE(h.run());
  EXPECT_THAT(h.clock.waits, ElementsAre(5min, 5min, 5min));
  EXPECT_EQ(h.console.postTimes.size(), 3u);
  EXPECT_THAT(h.linesWith("revoked"), IsEmpty());
}

TEST(DaemonLoop, UnauthorizedReportReenrolsOncePerCycle) {
  DaemonHarness h;
  h.console.deviceID = "dev_0";
  h.console.answers = {refused(401, R"({"error": "unknown device"})"),
                       refused(401, R"({"error": "unknown device"})")};
  h.console.enrollments = {base::fail("enroll: no enrollment token configured")};
  h.stopAtWait = 3;

  ASSERT_TRUE(h.run());

  EXPECT_EQ(h.console.enrollTokens.size(), 2u);
  EXPECT_THAT(h.linesWith("re-enroll"),
              ElementsAre("server no longer recognizes this device; re-enrolling",
                          "re-enrollment failed: enroll: no enrollment token configured",
                          "server no longer recognizes this device; re-enrolling"));
  EXPECT_THAT(h.linesWith("enrolled as"), IsEmpty());
  // Re-enrolment neither stashes a policy token nor collects facts again.
  EXPECT_EQ(std::count(h.events.begin(), h.events.end(), "stash token-1"), 0);
  EXPECT_EQ(h.scanner.collections, 3);
  EXPECT_EQ(std::count(h.events.begin(), h.events.end(), "clear token"), 1);
  EXPECT_EQ(h.statuses[0].status.DeviceID, "dev_0");
  EXPECT_EQ(h.statuses[1].status.DeviceID, "dev_1");
  // A device new to the console gets a full scan next, though one ran just before.
  EXPECT_THAT(h.scanner.kinds, ElementsAre("fast", "full", "full"));
  EXPECT_THAT(h.clock.waits, ElementsAre(5min, 5min, 5min));
}

TEST(DaemonLoop, RulesRefresh) {
  struct Case {
    const char* name;
    base::Result<transport::RulesDownload> download;
    std::optional<base::Error> saveError;
    std::vector<std::string> lines;
    std::string versionInUse;
  };
  const transport::RulesDownload newer{"pack-2", "sig", "pack-2"};
  const Case cases[] = {
      {"same version",
       transport::RulesDownload{"pack-1", "sig", "pack-1"},
       std::nullopt,
       {},
       "pack-1"},
      {"newer",
       newer,
       std::nullopt,
       {"rule pack updated to pack-2 (3 rules, signature verified)"},
       "pack-2"},
      {"bad signature",
       newer,
       base::Error("rule pack signature invalid"),
       {"rules rejected: rule pack signature invalid"},
       "pack-1"},
      {"unreachable",
       std::unexpected(base::Error("rules: HTTP 500: oops")),
       std::nullopt,
       {"rules refresh: rules: HTTP 500: oops"},
       "pack-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DaemonHarness h;
    h.console.deviceID = "dev_0";
    h.console.downloads = {c.download};
    h.saveError = c.saveError;
    ASSERT_TRUE(h.run());
    std::vector<std::string> refreshLines = h.linesWith("rule");
    refreshLines.erase(refreshLines.begin());  // the "loaded from" line
    EXPECT_EQ(refreshLines, c.lines);
    EXPECT_THAT(h.scanner.evaluatedVersions, ElementsAre(c.versionInUse));
  }
}

TEST(DaemonLoop, OutdatedRulesAnswerRefreshesAtOnce) {
  DaemonHarness h;
  h.console.deviceID = "dev_0";
  h.console.answers = {answer(R"({"rules_outdated": true})"),
                       answer(R"({"rules_outdated": "yes"})")};
  h.console.downloads = {transport::RulesDownload{"pack-1", "s", "pack-1"},
                         transport::RulesDownload{"pack-2", "s", "pack-2"}};
  h.stopAtWait = 3;

  ASSERT_TRUE(h.run());
  EXPECT_EQ(h.console.fetches, 2);
  EXPECT_THAT(h.scanner.evaluatedVersions, ElementsAre("pack-1", "pack-2", "pack-2"));
  EXPECT_EQ(h.statuses[1].status.RulesVersion, "pack-2");
}

TEST(DaemonLoop, AcceptedReportClearsTheLastError) {
  DaemonHarness h;
  h.console.deviceID = "dev_0";
  h.console.answers = {std::unexpected(base::Error("Post https://a:pw@proxy/v1/report: timeout")),
                       answer("{}")};
  h.stopAtWait = 2;

  ASSERT_TRUE(h.run());
  EXPECT_EQ(h.statuses[0].status.LastError, "Post https://a:xxxxx@proxy/v1/report: timeout");
  EXPECT_THAT(h.linesWith("report failed"),
              ElementsAre("report failed: Post https://a:xxxxx@proxy/v1/report: timeout"));
  EXPECT_EQ(h.statuses[1].status.LastError, "");
  EXPECT_TRUE(h.statuses[1].status.LastReportOK);
}

TEST(DaemonLoop, ScanOptionsComeFromTheConfiguration) {
  DaemonHarness h;
  h.console.deviceID = "dev_0";
  h.config.ExcludePaths = {"/data"};
  h.config.DisableFileScan = true;

  ASSERT_TRUE(h.run());
  EXPECT_THAT(h.scanner.lastOptions.ExcludePaths, ElementsAre("/data"));
  EXPECT_TRUE(h.scanner.lastOptions.DisableFileScan);
  EXPECT_EQ(h.scanner.lastOptions.WalkBudget, 0ns);
  ASSERT_TRUE(h.scanner.lastOptions.Logf);
  h.scanner.lastOptions.Logf("walk budget exhausted");
  EXPECT_EQ(h.lines.back(), "walk budget exhausted");
}

}  // namespace
}  // namespace tarnview::agent
