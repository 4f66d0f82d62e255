#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "collectors/disk/magic_walk_types.h"
#include "platform/files/path.h"

namespace tarnview::collectors {

struct WalkRoot {
  std::string path;
  int64_t depth = 0;
};

// The directories one walk covers for all rules: each rule's roots expanded over `homes`,
// every root at the deepest depth any rule asks for, in byte order, and a root that lies
// inside an earlier one dropped (it is walked as part of the outer root, at the outer depth).
std::vector<WalkRoot> planWalkRoots(const std::vector<MagicRule>& rules,
                                    const std::vector<std::string>& homes,
                                    platform::PathStyle style);

}  // namespace tarnview::collectors
