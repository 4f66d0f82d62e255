#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnview::collectors {

struct FileContainsHit {
  std::string Path;
  std::vector<std::string> Matched;  // the words found, as the caller spelled them
};

inline constexpr std::size_t kMaxFileContainsHits = 50;

// Searches the small regular files named by the patterns (expanded over `homes`) for the words,
// ignoring letter case. Files above the limit in KiB (1 to 1024; anything else means 1024),
// links and cloud placeholders are left alone. At most 50 hits, in path order.
std::vector<FileContainsHit> FileContains(const std::vector<std::string>& patterns,
                                          const std::vector<std::string>& words, int64_t maxSizeKB,
                                          const std::vector<std::string>& homes);

}  // namespace tarnview::collectors
