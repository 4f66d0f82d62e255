/*
 * Empties and removes a directory tree, then judges success by what is still on disk instead of by
 * the removal call's own result. A fresh stat and a short listing of the directory decide between
 * success, an error naming leftovers, and the one accepted remainder, an empty mount point.
 */
#include "agent/install/state_purge.h"

#include "platform/files/directory_listing.h"
#include "platform/files/path.h"
#include "platform/files/tree_removal.h"

namespace tarnview::agent {
namespace {

constexpr std::size_t kNamedLeftovers = 5;

// Linux reports devices; a directory on another device than its parent is a mount point.
bool isMountPoint(const std::string& dir, const platform::FileInfo& info) {
  const base::Result<platform::FileInfo> parent =
      platform::statNoFollow(platform::directoryOf(dir));
  // Zero on either side means the device is unknown, so the directory is not taken for a mount
  // point and its survival is reported as an error.
  return parent && info.device != 0 && parent->device != 0 && parent->device != info.device;
}

std::string leftoverNames(const platform::DirectoryListing& listing) {
  std::string names;
  for (std::size_t i = 0; i < listing.entries().size() && i < kNamedLeftovers; ++i) {
    names += (i == 0 ? "" : ", ") + std::string(listing.name(listing.entries()[i]));
  }
  if (listing.entries().size() > kNamedLeftovers) names += ", ...";
  return names;
}

}  // namespace

base::Status purgeStateDirectory(const std::string& dir) {
  platform::removeTree(dir);
  const base::Result<platform::FileInfo> info = platform::statNoFollow(dir);
  if (!info) return {};
  // A link is never listed: what it points to is not the agent's.
  if (info->kind != platform::FileKind::Directory) {
    return base::fail("purge " + dir + ": the link or file there could not be removed");
  }
  // Asks for one entry beyond those named, which is how leftoverNames knows to add the ellipsis:
  // six entries a to f give "a, b, c, d, e, ...".
  base::Result<platform::DirectoryListing> listing =
      platform::listDirectory(dir, kNamedLeftovers + 1);
  if (listing && !listing->entries().empty()) {
    listing->sortByName();
    return base::fail("purge " + dir + ": " + leftoverNames(*listing) + " could not be removed");
  }
  if (listing && isMountPoint(dir, *info)) return {};
  return base::fail("purge " + dir + ": the directory could not be removed");
}

}  // namespace tarnview::agent
