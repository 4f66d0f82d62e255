#include "agent/daemon/report_answer.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/json/json_parser.h"

namespace tarnview::agent {
namespace {

using namespace std::chrono_literals;

TEST(ReportAnswer, TruncatesTowardZeroAndOutOfRangeIsTheLowestInteger) {
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  const std::pair<const char*, std::int64_t> cases[] = {
      {"0.5", 0},
      {"-0.9", 0},
      {"59.99", 59},
      {"-3.5", -3},
      {"1e3", 1000},
      {"1e19", kLowest},
      {"-1e19", kLowest},
      {"1e400", kLowest},
      {"9223372036854775807", kLowest},
      {"-9223372036854775808", kLowest},
      {"9223372036854774784", 9223372036854774784},
  };
  for (const auto& [literal, expected] : cases) {
    EXPECT_EQ(truncatedInteger(base::json::Number{literal}), expected) << literal;
  }
}

TEST(ReportAnswer, IntervalsFromTheConsole) {
  struct Case {
    const char* answer;
    const char* source;
    std::chrono::nanoseconds heartbeat;
    std::chrono::nanoseconds fullScan;
  };
  const Case cases[] = {
      {R"({"heartbeat_minutes": 0.5})", "defaults", 1min, 360min},
      {R"({"heartbeat_minutes": 2000})", "defaults", 1440min, 360min},
      {R"({"heartbeat_minutes": "10"})", "defaults", 5min, 360min},
      {R"({"heartbeat_minutes": 1e30})", "defaults", 1min, 360min},
      {R"({"heartbeat_minutes": 30.9})", "registry", 30min, 360min},
      {R"({"full_scan_minutes": 3})", "defaults", 5min, 5min},
      {R"({"full_scan_minutes": 20000})", "defaults", 5min, 10080min},
      {R"({"full_scan_minutes": 1e300})", "defaults", 5min, 5min},
      {R"({"full_scan_minutes": 720})", "registry", 5min, 360min},
      {R"({"full_scan_minutes": 720})", "environment", 5min, 360min},
      {R"({"full_scan_minutes": null})", "defaults", 5min, 360min},
      // Bounded by the configured heartbeat, not the one just received.
      {R"({"heartbeat_minutes": 60, "full_scan_minutes": 10})", "defaults", 60min, 10min},
      {R"({"heartbeat_minutes": 9, "HEARTBEAT_MINUTES": 7})", "defaults", 9min, 360min},
      {R"({"heartbeat_minutes": 9, "heartbeat_minutes": 7})", "defaults", 7min, 360min},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    config::Config cfg;
    cfg.Source = c.source;
    cfg.HeartbeatMinutes = 5;
    Cadence cadence{5min, 360min, {}};
    StatusRecord status;
    EXPECT_FALSE(applyReportAnswer(*base::json::parse(c.answer), cfg, cadence, status));
    EXPECT_EQ(cadence.heartbeat, c.heartbeat);
    EXPECT_EQ(cadence.fullScan, c.fullScan);
  }
}

TEST(ReportAnswer, ConfidenceAndOutdatedRulesTakeOnlyTheirOwnTypes) {
  const std::string longest(kConfidenceMaxBytes, 'x');
  const std::string longestAnswer = R"({"device_confidence": ")" + longest + R"("})";
  const std::string tooLongAnswer = R"({"device_confidence": "x)" + longest + R"("})";
  const std::tuple<const char*, std::string, bool> cases[] = {
      {R"({"device_confidence": "high", "rules_outdated": true})", "high", true},
      {R"({"device_confidence": 1, "rules_outdated": "true"})", "kept", false},
      {longestAnswer.c_str(), longest, false},
      {tooLongAnswer.c_str(), "kept", false},
      {R"({"rules_outdated": false})", "kept", false},
      {R"({})", "kept", false},
  };
  for (const auto& [answer, confidence, outdated] : cases) {
    SCOPED_TRACE(answer);
    Cadence cadence{5min, 360min, {}};
    StatusRecord status{.LastReportOK = false, .LastError = "HTTP 500: x", .Confidence = "kept"};
    EXPECT_EQ(applyReportAnswer(*base::json::parse(answer), config::Config{}, cadence, status),
              outdated);
    EXPECT_EQ(status.Confidence, confidence);
    EXPECT_TRUE(status.LastReportOK);
    EXPECT_EQ(status.LastError, "");
  }
}

}  // namespace
}  // namespace tarnview::agent
