#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnview::testsupport {

// What `tarnview scan` printed on standard output, decoded; throws when it is no JSON.
inline nlohmann::json scanDocument(const std::string& out) {
  nlohmann::json document = nlohmann::json::parse(out, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    throw std::runtime_error("scan printed no JSON document: " + out);
  }
  return document;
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
