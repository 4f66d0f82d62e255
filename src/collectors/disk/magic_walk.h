#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collectors/disk/magic_walk_types.h"
#include "collectors/disk/walk_observer.h"
#include "platform/files/system_directories.h"

namespace tarnview::collectors {

// What the walk prunes and how many entries it may visit; the defaults are the agent's.
struct WalkSettings {
  std::vector<std::string> systemDirectories = platform::systemDirectories();
  int64_t maxEntries = 3'000'000;
  WalkObserver* observer = nullptr;  // not owned; outlives the walk
};

inline constexpr std::string_view kModelDirSignature = "model_dir";

// One pass over the union of the rules' roots looking for model weights by their leading bytes
// and for model directories by their "config.json". Links are never followed, cloud
// placeholders never opened, and cache, package, system and excluded trees never entered.
// Ends early, with `Truncated` set, when the entry count or the time budget runs out.
MagicWalkResult WalkMagic(const std::vector<MagicRule>& rules,
                          const std::vector<std::string>& homes,
                          const std::vector<std::string>& excludes, std::chrono::nanoseconds budget,
                          const WalkSettings& settings = {});

}  // namespace tarnview::collectors
