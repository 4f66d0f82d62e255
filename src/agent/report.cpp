#include "agent/report.h"

#include <map>

#include "agent/version.h"
#include "base/time/duration_text.h"

namespace tarnview::agent {
namespace {

using base::json::Value;

constexpr int64_t kFirstUnprivilegedPort = 1024;
constexpr std::size_t kMaxListeningPorts = 25;

// Members come out in the map's order, which is the byte order of their keys.
Value objectOf(std::map<std::string, Value> members) {
  Value::Object object;
  for (auto& [key, value] : members) object.push_back({key, std::move(value)});
  return Value(std::move(object));
}

Value text(std::string_view s) { return Value(std::string(s)); }

Value integer(int64_t n) { return Value(base::json::Number{std::to_string(n)}); }

// An empty list is written as null, as the console expects for these keys.
Value listOrNull(const std::vector<std::string>& items) {
  if (items.empty()) return Value();
  Value::Array array;
  for (const std::string& item : items) array.push_back(text(item));
  return Value(std::move(array));
}

Value detectionValue(const rules::Detection& d) {
  Value::Array evidence;
  for (const std::string& line : d.Evidence) evidence.push_back(text(line));
  return Value(Value::Object{{"rule_id", text(d.RuleID)},
                             {"name", text(d.Name)},
                             {"category", text(d.Category)},
                             {"confidence", text(d.Confidence)},
                             {"evidence", Value(std::move(evidence))}});
}

std::string fileScanText(const collectors::WalkStats& stats) {
  const auto rounded = base::roundDuration(stats.Duration, std::chrono::seconds(1));
  return std::to_string(stats.Files) + " files, " + std::to_string(stats.Checked) +
         " headers read, " + base::formatDuration(rounded) +
         (stats.Truncated ? " (truncated)" : "");
}

Value factsValue(const rules::ScanResult& result, const collectors::SysInfo& sys) {
  std::map<std::string, Value> facts{
      {"evaluated_rules", listOrNull(result.EvaluatedRules)},
      {"listening_ports", listOrNull(summarizeListeners(result.Listeners))},
      {"model", text(sys.Model)},
      {"process_count", integer(result.Processes)},
      {"scan_seconds",
       integer(std::chrono::duration_cast<std::chrono::seconds>(result.Duration).count())},
  };
  if (result.WalkStats) facts["file_scan"] = text(fileScanText(*result.WalkStats));
  return objectOf(std::move(facts));
}

}  // namespace

std::vector<std::string> summarizeListeners(const std::vector<collectors::Listener>& listeners) {
  std::vector<std::string> ports;
  for (const collectors::Listener& l : listeners) {
    if (ports.size() == kMaxListeningPorts) break;
    if (l.Port < kFirstUnprivilegedPort) continue;
    ports.push_back(std::to_string(l.Port) + "/" + l.Proc);
  }
  return ports;
}

Value buildReport(const rules::ScanResult& result, std::string_view rulesVersion,
                  const collectors::SysInfo& sys) {
  Value::Array detections;
  for (const rules::Detection& d : result.Detections) detections.push_back(detectionValue(d));
  return objectOf({
      {"agent_version", text(agentVersion)},
      {"detections", Value(std::move(detections))},
      {"facts", factsValue(result, sys)},
      {"ips", listOrNull(sys.IPs)},
      {"os", text(sys.OS)},
      {"os_version", text(sys.OSVersion)},
      {"rules_version", text(rulesVersion)},
      {"scan_kind", text(result.Kind)},
      {"username", text(sys.ConsoleUser)},
  });
}

}  // namespace tarnview::agent
