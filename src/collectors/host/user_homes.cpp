/*
 * Finds the home directories by listing the profiles directory and then adding the agent's own
 * home. Both go through one HomeList, which drops paths that are empty, already seen or not a
 * directory, so the order of the offers decides which spelling of a path is kept.
 */
#include "collectors/host/user_homes.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "base/unicode/unicode.h"
#include "platform/files/directory_creation.h"
#include "platform/files/directory_listing.h"

namespace tarnview::collectors {
namespace {

// A u8string makes the path read the bytes as UTF-8; a plain string would be read in the active
// code page on Windows.
std::filesystem::path nativePath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The entry names of a directory in byte order; none when it cannot be listed.
std::vector<std::string> sortedEntryNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entries(nativePath(dir), error);
  // Taking the error code keeps a failing step from throwing; names read before it are still
  // returned.
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::u8string name = entries->path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Accepts each existing directory once.
class HomeList {
 public:
  explicit HomeList(bool ignoreCase) : ignoreCase_(ignoreCase) {}

  void offer(const std::string& path) {
    if (path.empty()) return;
    // The key serves only to compare: with ignoreCase, "/Users/ALICE" after "/Users/Alice" is
    // dropped and the first spelling stays.
    std::string key = ignoreCase_ ? base::unicode::toLower(path) : path;
    if (seen_.contains(key) || !platform::isDirectory(path)) return;
    seen_.insert(std::move(key));
    homes_.push_back(path);
  }

  std::vector<std::string> take() { return std::move(homes_); }

 private:
  bool ignoreCase_;
  std::set<std::string> seen_;
  std::vector<std::string> homes_;
};

}  // namespace

std::vector<std::string> homesIn(const HomeLayout& layout) {
  HomeList homes(layout.ignoreCase);
  const auto& skipped = layout.skippedNames;
  for (const std::string& name : sortedEntryNames(layout.profilesDir)) {
    const std::string path = layout.profilesDir + layout.separator + name;
    if (std::find(skipped.begin(), skipped.end(), base::unicode::toLower(name)) != skipped.end() ||
        !platform::isPlainDirectory(path)) {
      continue;
    }
    homes.offer(path);
  }
  // The own home is not held to the skipped names or to isPlainDirectory, as the entries above
  // are.
  if (layout.ownHome) homes.offer(*layout.ownHome);
  return homes.take();
}

std::vector<std::string> UserHomes() { return homesIn(systemHomeLayout()); }

std::optional<std::string> linuxOwnHome(bool runsAsRoot, const std::optional<std::string>& home) {
  if (runsAsRoot) return "/root";
  // An empty HOME passes through here and is dropped later by offer.
  if (!home || *home == "/" || *home == "/root" || *home == "/root/") return std::nullopt;
  return home;
}

}  // namespace tarnview::collectors
