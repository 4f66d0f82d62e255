#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/windows/unique_handle_windows.h"

namespace tarnview::collectors {

// One process of the system's process list, as the list itself gives it.
struct SnapshotProcess {
  std::int64_t pid = 0;
  std::int64_t parentPid = 0;
  std::string imageName;           // "ollama.exe"
  std::uint64_t creationTime = 0;  // 100-nanosecond units since 1601, as FILETIME counts
};

// Every process running now, from one snapshot of the system's process list.
base::Result<std::vector<SnapshotProcess>> processSnapshot();

// The listed process itself, opened with limited rights; none when it has ended and its id may
// have passed to another. While the handle is held the id cannot pass on, so every later open
// of the id reaches the same process.
platform::UniqueHandle holdListedProcess(const SnapshotProcess& listed);

}  // namespace tarnview::collectors
