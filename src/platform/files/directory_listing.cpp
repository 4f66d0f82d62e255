/*
 * Collects directory entries while bounding memory: add appends, and keepFirst trims back to the
 * limit whenever twice that many are held. Until sortByName runs, entries are unordered and may
 * exceed the limit.
 */
#include "platform/files/directory_listing.h"

#include <algorithm>

namespace tarnview::platform {

bool isPlainDirectory(const std::string& path) {
  const base::Result<FileInfo> info = statNoFollow(path);
  return info && info->kind == FileKind::Directory;
}

void DirectoryListing::add(std::string_view name, const FileInfo& info, bool detailed) {
  ++read_;
  // A limit of 0 needs its own test, since the batch condition below would never trim it.
  if (maxEntries_ == 0 || (firstLeftOut_ && name >= *firstLeftOut_)) return;
  append(name, info, detailed);
  // Selecting in batches of maxEntries costs little per entry whatever order the names come in.
  if (entries_.size() >= maxEntries_ && entries_.size() - maxEntries_ == maxEntries_) keepFirst();
}

void DirectoryListing::append(std::string_view name, const FileInfo& info, bool detailed) {
  entries_.push_back(Entry{names_.size(), name.size(), info, detailed});
  names_.append(name);
}

void DirectoryListing::keepFirst() {
  if (entries_.size() <= maxEntries_) return;
  const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(maxEntries_);
  // With limit 3 and names d, b, e, a, c, this puts d at index 3 with a, b and c before it.
  std::nth_element(entries_.begin(), first, entries_.end(),
                   [this](const Entry& a, const Entry& b) { return name(a) < name(b); });
  firstLeftOut_ = std::string(name(*first));
  entries_.erase(first, entries_.end());
  // The two buffers trade places, so that a long listing reuses their memory.
  keptNames_.clear();
  for (Entry& entry : entries_) {
    const std::size_t offset = keptNames_.size();
    // The name is read through the old offset, so the offset changes only afterwards and the
    // buffers swap after the loop.
    keptNames_.append(name(entry));
    entry.nameOffset = offset;
  }
  names_.swap(keptNames_);
}

void DirectoryListing::sortByName() {
  keepFirst();
  std::sort(entries_.begin(), entries_.end(),
            [this](const Entry& a, const Entry& b) { return name(a) < name(b); });
}

}  // namespace tarnview::platform
