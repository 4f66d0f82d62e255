#pragma once

#include <cstdint>
#include <string>

namespace tarnview::collectors {

struct DirTotals {
  int64_t Files = 0;
  int64_t Bytes = 0;
};

// Directories and links below `root` that a summary visits for each file of its limit: a model
// store holds a directory and a link or two per file, a tree of empty directories holds nothing
// worth more.
inline constexpr int64_t kSummaryEntriesPerFile = 8;

// Counts the regular files below `root` that are not cloud placeholders and adds up their
// sizes, depth-first in name order, without following links, until `fileLimit` files are
// counted. Directories, links and other entries do not count toward it; the walk ends all the
// same after kSummaryEntriesPerFile times as many entries of any kind, and the log says so. With
// a non-empty `prefix`, directories directly in the root whose names do not begin with it
// (letter case counts) are not entered.
DirTotals DirSummary(const std::string& root, const std::string& prefix, int64_t fileLimit);

}  // namespace tarnview::collectors
