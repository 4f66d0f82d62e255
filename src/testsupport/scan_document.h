#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "testsupport/agent_sandbox.h"

namespace tarnview::testsupport {

// What `tarnview scan` printed on standard output, decoded; throws when it is no JSON.
inline nlohmann::json scanDocument(const std::string& out) {
  nlohmann::json document = nlohmann::json::parse(out, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    throw std::runtime_error("scan printed no JSON document: " + out);
  }
  return document;
}

// Runs `tarnview scan` (or the scan `args` name) in the sandbox and decodes its document;
// throws with what the agent wrote when the scan failed or its banner on standard error does
// not begin with `banner`.
inline nlohmann::json scanInSandbox(const AgentSandbox& sandbox, const std::string& banner,
                                    const std::vector<std::string>& args = {"scan"}) {
  base::Result<ProgramRun> run = sandbox.run(args);
  if (!run) throw std::runtime_error(run.error().text());
  if (run->exitCode != 0 || !run->err.starts_with(banner)) {
    throw std::runtime_error("scan exited with " + std::to_string(run->exitCode) +
                             ", standard error: " + run->err);
  }
  return scanDocument(run->out);
}

struct ReportedDetection {
  std::string confidence;
  std::vector<std::string> evidence;
};

// The report's detections by rule id.
inline std::map<std::string, ReportedDetection> detectionsOf(const nlohmann::json& document) {
  std::map<std::string, ReportedDetection> found;
  for (const nlohmann::json& d : document.at("report").at("detections")) {
    found[d.at("rule_id")] = {d.at("confidence"), d.at("evidence")};
  }
  return found;
}

}  // namespace tarnview::testsupport
