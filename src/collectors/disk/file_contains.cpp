/*
 * Expands the patterns into paths and reads each small regular file whole, then looks for every
 * word in its lower-cased text. The words are lower-cased once up front, and a file becomes a hit
 * when at least one is found. Files that cannot be used are passed over without an error.
 */
#include "collectors/disk/file_contains.h"

#include <optional>

#include "base/unicode/unicode.h"
#include "collectors/disk/expand_paths.h"
#include "collectors/disk/placeholder.h"
#include "platform/files/directory_listing.h"
#include "platform/files/user_file.h"

namespace tarnview::collectors {
namespace {

constexpr int64_t kLargestLimitKB = 1024;

int64_t limitBytes(int64_t maxSizeKB) {
  // 0, -3 and 4096 all fall outside the range and give 1024 KiB, that is 1048576 bytes.
  const int64_t kb = maxSizeKB >= 1 && maxSizeKB <= kLargestLimitKB ? maxSizeKB : kLargestLimitKB;
  return kb * 1024;
}

// The file's text, lower-cased; nothing when it is not a small regular file on the disk.
std::optional<std::string> smallFileText(const std::string& path, int64_t limit) {
  const auto info = platform::statNoFollow(path);
  if (!info || info->kind != platform::FileKind::Regular) return std::nullopt;
  if (info->size > limit || IsPlaceholder(*info)) return std::nullopt;
  auto file = platform::UserFile::open(path, &*info);
  // Asked again of the opened file, since the path may have changed after the first check.
  if (!file || IsPlaceholder(file->info())) return std::nullopt;
  // One byte more than allowed tells a file that grew since the check.
  auto content = file->readUpTo(static_cast<std::size_t>(limit) + 1);
  if (!content || static_cast<int64_t>(content->size()) > limit) return std::nullopt;
  return base::unicode::toLower(*content);
}

}  // namespace

std::vector<FileContainsHit> FileContains(const std::vector<std::string>& patterns,
                                          const std::vector<std::string>& words, int64_t maxSizeKB,
                                          const std::vector<std::string>& homes) {
  std::vector<std::string> lowerWords;
  for (const std::string& word : words) lowerWords.push_back(base::unicode::toLower(word));
  const int64_t limit = limitBytes(maxSizeKB);
  std::vector<FileContainsHit> hits;
  for (const std::string& path : ExpandPaths(patterns, homes)) {
    // Tested before the next file is opened, so nothing more is read once the hits are full.
    if (hits.size() >= kMaxFileContainsHits) break;
    const std::optional<std::string> text = smallFileText(path, limit);
    if (!text) continue;
    FileContainsHit hit{path, {}};
    for (std::size_t i = 0; i < words.size(); ++i) {
      // Both lists share the index: the lower-cased word is searched for, the caller's spelling is
      // reported. An empty word is found even in an empty file.
      if (text->find(lowerWords[i]) != std::string::npos) hit.Matched.push_back(words[i]);
    }
    if (!hit.Matched.empty()) hits.push_back(std::move(hit));
  }
  return hits;
}

}  // namespace tarnview::collectors
