#pragma once

#include <cstdint>
#include <string_view>

namespace tarnview::collectors {

// Where the disk walk stands, after the entry just visited.
struct WalkProgress {
  int64_t entries = 0;  // directories and other entries visited so far, every root together
  int64_t hits = 0;
  std::string_view root;  // the root being walked, valid during the call only
};

// Told of every entry the disk walk visits, on the walk's own task; a walk without one pays
// nothing for it.
class WalkObserver {
 public:
  virtual ~WalkObserver() = default;
  virtual void walkProgress(const WalkProgress& progress) = 0;
};

}  // namespace tarnview::collectors
