#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "collectors/process/look_schedule.h"
#include "collectors/process/remote_read.h"

namespace tarnview::collectors {

// The layout of a Windows loader list: a 64-bit process's, or the 32-bit one that a 32-bit
// process on 64-bit Windows keeps beside it.
enum class PointerWidth { Bits32, Bits64 };

// The module paths of a Windows process as its loader keeps them: the full path of each entry of
// PEB.Ldr.InLoadOrderModuleList, each path once, in list order. The list lives in the process's
// own memory, which it may change at will: looped back on itself, spliced into the middle or into
// other memory, with absurd name lengths. So the walk trusts nothing it reads and stops at the
// bounds, at the end of the share of time, at an entry that leads back to one already walked,
// and at one that cannot be read; the paths met before stay kept.
class LoaderListWalk {
 public:
  LoaderListWalk(std::size_t maxModules, std::size_t maxPathBytes, const LookSchedule& schedule,
                 LookSchedule::TimePoint share)
      : maxModules_(maxModules), maxPathBytes_(maxPathBytes), schedule_(schedule), share_(share) {}

  // Walks the list of the process environment block at `peb`, adding to the paths already kept
  // (a 32-bit process on 64-bit Windows has two lists; the bounds hold for both together). False
  // when the list cannot be reached (the process is still starting, or its block cannot be read):
  // nothing was added. Once a walk is cut, later ones add nothing.
  bool walk(const RemoteRead& read, std::uint64_t peb, PointerWidth width);

  // A walk stopped before its list's end: at a bound, at an entry leading back into the list or
  // one that cannot be read.
  bool cut() const { return cut_; }
  const std::vector<std::string>& paths() const { return paths_; }
  std::vector<std::string> take() { return std::move(paths_); }

 private:
  // Adds the name of one entry; false when it would pass the bound of path bytes.
  bool addName(const RemoteRead& read, std::uint16_t length, std::uint16_t maximum,
               std::uint64_t buffer);

  std::size_t maxModules_;
  std::size_t maxPathBytes_;
  const LookSchedule& schedule_;
  LookSchedule::TimePoint share_;
  std::size_t entries_ = 0;
  std::size_t pathBytes_ = 0;
  bool cut_ = false;
  std::vector<std::string> paths_;
  std::unordered_set<std::string> seenPaths_;
};

}  // namespace tarnview::collectors
