#include "collectors/disk/dir_summary.h"

#include <algorithm>

#include "base/text/quote.h"
#include "collectors/disk/placeholder.h"
#include "collectors/disk/tree_walk.h"
#include "platform/output/process_logger.h"

namespace tarnview::collectors {

DirTotals DirSummary(const std::string& root, const std::string& prefix, int64_t fileLimit) {
  DirTotals totals;
  const platform::PathStyle& style = platform::nativePathStyle();
  const std::string start = platform::cleanPath(style, root);
  const auto rootInfo = platform::statNoFollow(start);
  fileLimit = std::max<int64_t>(fileLimit, 0);
  if (!rootInfo || fileLimit == 0) return totals;
  const auto entryLimit = static_cast<std::size_t>(fileLimit * kSummaryEntriesPerFile);
  std::size_t entries = 0;
  walkTree(start, *rootInfo, style, entryLimit, [&](TreeEntry& entry) {
    if (entry.depth() > 0) ++entries;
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
      if (totals.Files == fileLimit) return WalkStep::Stop;
    }
    return WalkStep::Continue;
  });
  if (entries >= entryLimit && totals.Files < fileLimit) {
    platform::processLogger().log("directory summary of " + base::quote(start) + " stopped after " +
                                  std::to_string(entries) + " entries with " +
                                  std::to_string(totals.Files) +
                                  " files counted; the rest were left out");
  }
  return totals;
}

}  // namespace tarnview::collectors
