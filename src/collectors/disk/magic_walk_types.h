#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnview::collectors {

// One "file_magic" rule as the disk walk sees it.
struct MagicRule {
  std::string ID;
  std::string MagicHex;  // hex digits, or "safetensors", or "model_dir"
  int64_t Offset = 0;
  std::vector<std::string> Exts;
  int64_t MinSizeMB = 0;
  std::vector<std::string> Roots;
  int64_t MaxDepth = 0;
};

struct MagicHit {
  std::string RuleID;
  std::string Path;
  int64_t Size = 0;
};

struct WalkStats {
  int64_t Dirs = 0;
  int64_t Files = 0;
  int64_t Checked = 0;
  std::chrono::nanoseconds Duration{0};
  bool Truncated = false;
};

// What one walk found, in the order found, and what it cost.
struct MagicWalkResult {
  std::vector<MagicHit> hits;
  WalkStats stats;
};

}  // namespace tarnview::collectors
