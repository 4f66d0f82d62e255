#include "agent/report.h"

#include <gtest/gtest.h>

#include "base/json/json_writer.h"

namespace tarnview::agent {
namespace {

std::string compact(const base::json::Value& v) { return base::json::encodeAsRead(v); }

TEST(Report, EmptyScanKeepsEveryKeyWithNullsAndEmptyDetections) {
  rules::ScanResult result;
  result.Kind = "fast";
  result.Duration = std::chrono::milliseconds(800);
  collectors::SysInfo sys;
  sys.OS = "windows";
  EXPECT_EQ(compact(buildReport(result, "2026.10.14-3", sys)),
            R"j({"agent_version":"0.4.5","detections":[],"facts":{"evaluated_rules":null,)j"
            R"j("listening_ports":null,"model":"","process_count":0,"scan_seconds":0},"ips":null,)j"
            R"j("os":"windows","os_version":"","rules_version":"2026.10.14-3","scan_kind":"fast",)j"
            R"j("username":""})j");
}

TEST(Report, CarriesDetectionsFactsAndWalkSummary) {
  rules::ScanResult result;
  result.Kind = "full";
  result.Duration = std::chrono::milliseconds(59900);
  result.Processes = 212;
  result.EvaluatedRules = {"a.rule", "b.rule"};
  result.Listeners = {
      {445, 4, "System", "0.0.0.0"}, {8080, 7, "", "[::]"}, {11434, 9, "ollama", "127.0.0.1"}};
  result.Detections = {{"ollama.process",
                        "Ollama is running",
                        "runtime",
                        "confirmed",
                        {"pid 9 user : C:\\ollama.exe"}}};
  result.WalkStats = collectors::WalkStats{10, 20, 3, std::chrono::milliseconds(1500), true};
  collectors::SysInfo sys;
  sys.OS = "windows";
  sys.OSVersion = "Windows 11 Pro 10.0.22631";
  sys.Model = "LENOVO 21A0";
  sys.ConsoleUser = "alice";
  sys.IPs = {"10.0.0.2", "fd00::5"};
  sys.Hostname = "not-in-report";
  EXPECT_EQ(compact(buildReport(result, "v1", sys)),
            R"j({"agent_version":"0.4.5","detections":[{"rule_id":"ollama.process",)j"
            R"j("name":"Ollama is running","category":"runtime","confidence":"confirmed",)j"
            R"j("evidence":["pid 9 user : C:\\ollama.exe"]}],"facts":{"evaluated_rules":)j"
            R"j(["a.rule","b.rule"],"file_scan":"20 files, 3 headers read, 2s (truncated)",)j"
            R"j("listening_ports":["8080/","11434/ollama"],"model":"LENOVO 21A0",)j"
            R"j("process_count":212,"scan_seconds":59},"ips":["10.0.0.2","fd00::5"],)j"
            R"j("os":"windows","os_version":"Windows 11 Pro 10.0.22631","rules_version":"v1",)j"
            R"j("scan_kind":"full","username":"alice"})j");
}

TEST(Report, ListenerSummarySkipsPrivilegedPortsAndStopsAt25) {
  std::vector<collectors::Listener> listeners{{135, 1, "svchost", ""}, {445, 4, "System", ""}};
  EXPECT_TRUE(summarizeListeners(listeners).empty());
  for (int64_t port = 2000; port < 2030; ++port) listeners.push_back({port, 1, "p", ""});
  listeners.push_back({2000, 2, "twin", ""});
  const std::vector<std::string> ports = summarizeListeners(listeners);
  ASSERT_EQ(ports.size(), 25u);
  EXPECT_EQ(ports.front(), "2000/p");
  EXPECT_EQ(ports.back(), "2024/p");
}

}  // namespace
}  // namespace tarnview::agent
