#pragma once

#include <cstdint>
#include <string>

namespace tarnview::collectors {

struct DirTotals {
  int64_t Files = 0;
  int64_t Bytes = 0;
};

// Counts the regular files below `root` that are not cloud placeholders and adds up their
// sizes, depth-first in name order, without following links. The walk ends once `entryLimit`
// entries are met, directories, links and other entries as well as files, so that a tree of
// empty directories costs no more than one of files. With a non-empty `prefix`, directories
// directly in the root whose names do not begin with it (letter case counts) are not entered.
DirTotals DirSummary(const std::string& root, const std::string& prefix, int64_t entryLimit);

}  // namespace tarnview::collectors
