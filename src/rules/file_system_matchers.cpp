/*
 * Turns a rule's paths into evidence lines. Each matcher passes those paths, with the evaluation's
 * home directories from the inventory, to a collector, then applies its own checks and formats the
 * survivors in the order the collector returned them. A path that fails a check adds no line and
 * raises no error, so an empty outcome simply means nothing matched.
 */
#include "rules/file_system_matchers.h"

#include "base/mebibytes.h"
#include "base/text/human_size.h"
#include "collectors/disk/dir_summary.h"
#include "collectors/disk/expand_paths.h"
#include "collectors/disk/file_contains.h"
#include "collectors/disk/placeholder.h"
#include "platform/files/directory_listing.h"

namespace tarnview::rules {
namespace {

constexpr int64_t kDirSummaryFileLimit = 20000;

// NonEmpty affects directories only: a file of 0 bytes still gets its line.
std::optional<std::string> pathLine(const std::string& path, bool nonEmpty) {
  const auto info = platform::statNoFollow(path);
  if (!info || info->kind == platform::FileKind::Link || collectors::IsPlaceholder(*info)) {
    return std::nullopt;
  }
  if (info->kind != platform::FileKind::Directory) {
    return path + " (" + base::HumanSize(info->size) + ")";
  }
  if (!nonEmpty) return path;
  // Counted, not kept, so that memory stays flat however many entries the directory holds. A
  // listing that breaks off part-way still counts what it read.
  const auto listing = platform::listDirectory(path, 0);
  // A directory that cannot be listed counts as having 0 entries and is dropped just like an empty
  // one.
  const std::size_t entries = listing ? listing->read() : 0;
  if (entries == 0) return std::nullopt;
  return path + " (" + std::to_string(entries) + " entries)";
}

}  // namespace

MatchOutcome matchPath(const Match& match, Inventory& inventory) {
  MatchOutcome outcome;
  for (const std::string& path : collectors::ExpandPaths(match.Paths, inventory.homes())) {
    if (auto line = pathLine(path, match.NonEmpty)) outcome.lines.push_back(std::move(*line));
  }
  return outcome;
}

MatchOutcome matchDirNonEmpty(const Match& match, Inventory& inventory) {
  MatchOutcome outcome;
  // The rule states its minimum in MiB while the totals are in bytes, so it is converted once,
  // before the loop.
  const int64_t minimum = base::bytesOfMiB(match.MinTotalMB);
  for (const std::string& path : collectors::ExpandPaths(match.Paths, inventory.homes())) {
    const auto info = platform::statNoFollow(path);
    if (!info || info->kind != platform::FileKind::Directory) continue;
    const collectors::DirTotals totals =
        collectors::DirSummary(path, match.NamePrefix, kDirSummaryFileLimit);
    // The file count needs its own test: with a minimum of 0, a directory without files has 0
    // bytes, which is not below 0, and would pass.
    if (totals.Files == 0 || totals.Bytes < minimum) continue;
    outcome.lines.push_back(path + " (" + std::to_string(totals.Files) + " files, " +
                            base::HumanSize(totals.Bytes) + ")");
  }
  return outcome;
}

MatchOutcome matchFileContains(const Match& match, Inventory& inventory) {
  MatchOutcome outcome;
  for (const collectors::FileContainsHit& hit : collectors::FileContains(
           match.Paths, match.Substrings, match.MaxSizeKB, inventory.homes())) {
    std::string line = hit.Path + " mentions ";
    for (std::size_t i = 0; i < hit.Matched.size(); ++i) {
      if (i > 0) line += ", ";
      line += hit.Matched[i];
    }
    outcome.lines.push_back(std::move(line));
  }
  return outcome;
}

}  // namespace tarnview::rules
