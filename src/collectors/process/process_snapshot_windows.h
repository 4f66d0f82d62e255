#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"

namespace tarnview::collectors {

// One process of the system's process list, as the list itself gives it.
struct SnapshotProcess {
  std::int64_t pid = 0;
  std::int64_t parentPid = 0;
  std::string imageName;  // "ollama.exe"
};

// Every process running now, from one snapshot of the system's process list.
base::Result<std::vector<SnapshotProcess>> processSnapshot();

}  // namespace tarnview::collectors
