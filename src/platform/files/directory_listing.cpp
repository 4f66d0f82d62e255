#include "platform/files/directory_listing.h"

#include <algorithm>

namespace tarnview::platform {

bool isPlainDirectory(const std::string& path) {
  const base::Result<FileInfo> info = statNoFollow(path);
  return info && info->kind == FileKind::Directory;
}

void DirectoryListing::add(std::string_view name, const FileInfo& info, bool detailed) {
  entries_.push_back(Entry{names_.size(), name.size(), info, detailed});
  names_.append(name);
}

void DirectoryListing::sortByName() {
  std::sort(entries_.begin(), entries_.end(),
            [this](const Entry& a, const Entry& b) { return name(a) < name(b); });
}

}  // namespace tarnview::platform
