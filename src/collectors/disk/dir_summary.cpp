#include "collectors/disk/dir_summary.h"

#include <algorithm>

#include "collectors/disk/placeholder.h"
#include "collectors/disk/tree_walk.h"

namespace tarnview::collectors {

DirTotals DirSummary(const std::string& root, const std::string& prefix, int64_t entryLimit) {
  DirTotals totals;
  const platform::PathStyle& style = platform::nativePathStyle();
  const std::string start = platform::cleanPath(style, root);
  const auto rootInfo = platform::statNoFollow(start);
  if (!rootInfo) return totals;
  const auto limit = static_cast<std::size_t>(std::max<int64_t>(entryLimit, 0));
  walkTree(start, *rootInfo, style, limit, [&](TreeEntry& entry) {
    if (entry.kind() == platform::FileKind::Directory) {
      const bool unrelated =
          entry.depth() == 1 && !prefix.empty() && !entry.name().starts_with(prefix);
      return unrelated ? WalkStep::SkipDirectory : WalkStep::Continue;
    }
    if (entry.kind() != platform::FileKind::Regular) return WalkStep::Continue;
    const platform::FileInfo* info = entry.info();
    if (info != nullptr && info->kind == platform::FileKind::Regular && !IsPlaceholder(*info)) {
      ++totals.Files;
      totals.Bytes += info->size;
    }
    return WalkStep::Continue;
  });
  return totals;
}

}  // namespace tarnview::collectors
