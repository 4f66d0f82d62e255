/*
 * Plain records for the outcome of one scan: a ScanResult holds its detections, with their
 * evidence, beside the rules evaluated and what the collectors reported.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/time/time_text.h"
#include "collectors/disk/magic_walk_types.h"
#include "collectors/network/listener.h"

namespace tarnview::rules {

struct Detection {
  std::string RuleID;
  std::string Name;
  std::string Category;
  std::string Confidence;
  std::vector<std::string> Evidence;
};

struct ScanResult {
  std::string Kind;           // "fast" or "full"
  base::TimePoint StartedAt;  // local time with its offset
  std::chrono::nanoseconds Duration{0};
  std::vector<Detection> Detections;
  std::vector<std::string> EvaluatedRules;
  int64_t Processes = 0;
  std::vector<collectors::Listener> Listeners;
  // Empty means no statistics, which differs from a walk whose counts are zero.
  std::optional<collectors::WalkStats> WalkStats;
};

}  // namespace tarnview::rules
