/*
 * Turns location patterns and home directories into answers about installed packages. Each search
 * expands its patterns with ExpandPaths and keeps only paths that platform::isDirectory confirms,
 * so plain files and missing paths drop out. NpmGlobalPackages and SitePackagesDirs only supply
 * the platform's pattern lists to more general functions, which also accept other patterns. The
 * Python lookup works on one directory, such as one from SitePackagesDirs, and adds a search by
 * metadata name. The functions share no state and cache nothing.
 */
#include "collectors/software/package_inventories.h"

#include <algorithm>

#include "base/text/glob_match.h"
#include "collectors/disk/expand_paths.h"
#include "collectors/software/software_locations.h"
#include "platform/files/directory_creation.h"
#include "platform/files/directory_listing.h"
#include "platform/files/path.h"

namespace tarnview::collectors {
namespace {

std::string joinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  return joined;
}

// Whether any entry of the listing is named by the glob `pattern`.
bool anyEntryMatches(const platform::DirectoryListing& listing, const std::string& pattern) {
  const char separator = platform::pathSeparator(platform::nativePathStyle());
  return std::ranges::any_of(listing.entries(), [&](const auto& entry) {
    // Only Matched counts; every other result of matchGlob is treated as no match.
    return base::matchGlob(pattern, listing.name(entry), separator) == base::GlobMatch::Matched;
  });
}

}  // namespace

std::vector<std::string> NpmGlobalPackages(const std::vector<std::string>& homes,
                                           const std::vector<std::string>& packages) {
  return npmPackagesUnder(npmGlobalRootPatterns(), homes, packages);
}

std::vector<std::string> npmPackagesUnder(const std::vector<std::string>& rootPatterns,
                                          const std::vector<std::string>& homes,
                                          const std::vector<std::string>& packages) {
  std::vector<std::string> lines;
  for (const std::string& root : ExpandPaths(rootPatterns, homes)) {
    if (!platform::isDirectory(root)) continue;
    std::vector<std::string> found;
    // The caller's package order decides the order of names in the line, and a name given twice is
    // listed twice.
    for (const std::string& package : packages) {
      // An empty name would name the root itself.
      if (package.empty()) continue;
      // Joining also turns the "/" of a scoped name into the system's separator.
      if (platform::isDirectory(platform::joinPath(root, package))) found.push_back(package);
    }
    // A root that holds none of the packages gives no line at all.
    if (!found.empty()) lines.push_back(root + ": " + joinNames(found));
  }
  return lines;
}

std::vector<std::string> SitePackagesDirs(const std::vector<std::string>& homes) {
  return existingDirectories(sitePackagesPatterns(), homes);
}

std::vector<std::string> existingDirectories(const std::vector<std::string>& patterns,
                                             const std::vector<std::string>& homes) {
  std::vector<std::string> dirs = ExpandPaths(patterns, homes);
  std::erase_if(dirs, [](const std::string& dir) { return !platform::isDirectory(dir); });
  // Expansion follows the order of the patterns, so sorting is what gives byte order. Upper case
  // comes first: "Python311" sorts before "home".
  std::ranges::sort(dirs);
  return dirs;
}

std::vector<std::string> PyPackagesInstalled(const std::string& sitePackagesDir,
                                             const std::vector<std::string>& packages) {
  // Read once for all packages. When the listing fails, the directory test below still runs and
  // only the metadata search is skipped.
  const auto listing = platform::listDirectory(sitePackagesDir);
  std::vector<std::string> found;
  for (const std::string& package : packages) {
    if (package.empty()) continue;  // it would name the directory itself
    if (platform::isDirectory(platform::joinPath(sitePackagesDir, package))) {
      found.push_back(package);
      // Without this, a package that has both its directory and its metadata would be reported
      // twice.
      continue;
    }
    std::string metadata = package;
    std::ranges::replace(metadata, '_', '*');
    // For "llama_cpp" the pattern is "llama*cpp-*.dist-info", which matches
    // "llama-cpp-0.3.1.dist-info". The literal "-" demands a version part, so "vllm.dist-info"
    // does not count for "vllm".
    if (listing && anyEntryMatches(*listing, metadata + "-*.dist-info")) found.push_back(package);
  }
  return found;
}

std::optional<std::string> BrewFormulaInstalled(const std::vector<std::string>& homes,
                                                const std::string& formula) {
  for (const std::string& cellar : ExpandPaths(brewCellarPatterns(), homes)) {
    std::string dir = platform::joinPath(cellar, formula);
    if (platform::isDirectory(dir)) return dir;
  }
  return std::nullopt;
}

}  // namespace tarnview::collectors
