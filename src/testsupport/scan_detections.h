#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/json_parser.h"

namespace tarnview::testsupport {

struct ScanDetection {
  std::string confidence;
  std::vector<std::string> evidence;
};

// The detections of the document `scan` printed, by rule id. Throws when the text is no scan
// document, so that the test shows what was printed instead.
inline std::map<std::string, ScanDetection> scanDetections(const std::string& document) {
  base::Result<base::json::Value> doc = base::json::parse(document);
  if (!doc) throw std::runtime_error("scan printed no JSON document: " + document);
  std::map<std::string, ScanDetection> found;
  for (const base::json::Value& d : *doc->find("report")->find("detections")->array()) {
    ScanDetection& detection = found[*d.find("rule_id")->string()];
    detection.confidence = *d.find("confidence")->string();
    for (const base::json::Value& line : *d.find("evidence")->array()) {
      detection.evidence.push_back(*line.string());
    }
  }
  return found;
}

}  // namespace tarnview::testsupport
