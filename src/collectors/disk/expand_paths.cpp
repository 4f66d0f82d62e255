#include "collectors/disk/expand_paths.h"

#include <algorithm>
#include <unordered_set>

#include "base/text/glob_match.h"
#include "base/text/quote.h"
#include "platform/files/directory_listing.h"
#include "platform/files/path.h"
#include "platform/output/process_logger.h"

namespace tarnview::collectors {
namespace {

std::vector<std::string> candidatesOf(const std::string& pattern,
                                      const std::vector<std::string>& homes,
                                      platform::PathStyle style) {
  std::vector<std::string> candidates;
  if (pattern.starts_with('~')) {
    for (const std::string& home : homes) candidates.push_back(home + pattern.substr(1));
  } else {
    candidates.push_back(pattern);
  }
  if (convertsSlashes(style)) {
    for (std::string& candidate : candidates) {
      std::replace(candidate.begin(), candidate.end(), '/', pathSeparator(style));
    }
  }
  return candidates;
}

bool hasDrive(std::string_view path, platform::PathStyle style) {
  return convertsSlashes(style) && path.size() >= 2 && path[1] == ':';
}

// The directory part of a glob, without its trailing separator unless that is all there is
// after the drive ("\", "C:\"); an empty one is the current directory.
std::string globDirectory(std::string_view dir, platform::PathStyle style) {
  if (dir.empty()) return ".";
  const std::string_view withoutDrive = hasDrive(dir, style) ? dir.substr(2) : dir;
  if (withoutDrive.size() == 1) return std::string(dir);
  if (withoutDrive.empty()) return std::string(dir) + ".";
  return std::string(dir.substr(0, dir.size() - 1));
}

// What one pattern may cost for one home: the entries of the directories it lists, and the
// paths it yields. A home holds some thousands of directories two levels down; a user can make
// millions.
struct ExpansionBudget {
  std::size_t entries = kExpansionEntries;
  std::size_t paths = kExpansionPaths;
  bool spent = false;
};

// Appends the names in `dir` that match `pattern`; a directory that cannot be listed adds none.
// A name that a later level lists must be a directory itself, not a link to one: links would
// let a home of a few thousand links stand for millions of directories.
void matchInDirectory(const std::string& dir, std::string_view pattern, bool directoriesOnly,
                      platform::PathStyle style, ExpansionBudget& budget,
                      std::vector<std::string>& out) {
  if (budget.entries == 0 || budget.paths == 0) {
    budget.spent = true;
    return;
  }
  auto listing = platform::listDirectory(dir, budget.entries);
  if (!listing) return;
  listing->sortByName();
  if (listing->cut()) budget.spent = true;
  budget.entries -= std::min(budget.entries, listing->read());
  for (const auto& entry : listing->entries()) {
    const std::string_view name = listing->name(entry);
    if (directoriesOnly && entry.info.kind != platform::FileKind::Directory) continue;
    if (base::matchGlob(pattern, name, pathSeparator(style)) != base::GlobMatch::Matched) continue;
    if (budget.paths == 0) {
      budget.spent = true;
      return;
    }
    --budget.paths;
    out.push_back(platform::joinPath(style, {dir, name}));
  }
}

// `pattern` holds a wildcard. The file system resolves the elements before the first one
// (ignoring letter case where it does); from there on names are matched against listings.
std::vector<std::string> globLevels(const std::string& pattern, bool directoriesOnly,
                                    platform::PathStyle style, ExpansionBudget& budget) {
  std::size_t split = pattern.size();
  while (split > 0 && !platform::isPathSeparator(style, pattern[split - 1])) --split;
  if (split == 0 && hasDrive(pattern, style)) split = 2;  // "C:*" lists the drive's directory
  const std::string dir = globDirectory(std::string_view(pattern).substr(0, split), style);
  const std::string_view file = std::string_view(pattern).substr(split);
  // The directory part is shorter than the pattern, so this ends.
  const std::vector<std::string> parents = base::hasGlobWildcard(dir)
                                               ? globLevels(dir, true, style, budget)
                                               : std::vector<std::string>{dir};
  std::vector<std::string> matches;
  for (const std::string& parent : parents) {
    matchInDirectory(parent, file, directoriesOnly, style, budget, matches);
  }
  return matches;
}

std::vector<std::string> glob(const std::string& pattern, platform::PathStyle style) {
  // A malformed bracket anywhere spoils the whole pattern.
  if (base::matchGlob(pattern, "", pathSeparator(style)) == base::GlobMatch::Malformed) return {};
  ExpansionBudget budget;
  std::vector<std::string> matches = globLevels(pattern, false, style, budget);
  if (budget.spent) {
    platform::processLogger().log(
        "path pattern " + base::quote(pattern) + " cut: stopped after listing " +
        std::to_string(kExpansionEntries - budget.entries) + " entries and finding " +
        std::to_string(matches.size()) + " paths; the rest were left out");
  }
  return matches;
}

}  // namespace

std::vector<std::string> ExpandPaths(const std::vector<std::string>& patterns,
                                     const std::vector<std::string>& homes) {
  return ExpandPaths(patterns, homes, platform::nativePathStyle());
}

std::vector<std::string> ExpandPaths(const std::vector<std::string>& patterns,
                                     const std::vector<std::string>& homes,
                                     platform::PathStyle style) {
  std::vector<std::string> paths;
  std::unordered_set<std::string> seen;
  const auto keep = [&](std::string path) {
    if (seen.insert(path).second) paths.push_back(std::move(path));
  };
  for (const std::string& pattern : patterns) {
    for (std::string& candidate : candidatesOf(pattern, homes, style)) {
      if (!base::hasGlobWildcard(candidate)) {
        keep(std::move(candidate));
        continue;
      }
      for (std::string& match : glob(candidate, style)) keep(std::move(match));
    }
  }
  return paths;
}

}  // namespace tarnview::collectors
