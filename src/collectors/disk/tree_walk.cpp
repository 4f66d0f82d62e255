#include "collectors/disk/tree_walk.h"

#include <vector>

#include "platform/files/directory_handle.h"
#include "platform/files/path.h"

namespace tarnview::collectors {
namespace {

// Every directory on the way down stays open, so that the next is opened relative to it; this
// bounds how many that can be. Real trees are far shallower.
constexpr std::size_t kMaxOpenDirectories = 128;

struct Frame {
  platform::DirectoryHandle directory;
  platform::DirectoryListing listing;
  std::size_t next = 0;
  std::size_t pathLength = 0;  // of the directory's own path
  int depth = 0;
};

void pushListing(std::vector<Frame>& stack, base::Result<platform::DirectoryHandle> directory,
                 const std::string& path, int depth, std::size_t maxEntries) {
  if (!directory) return;
  auto listing = directory->list(maxEntries);
  if (!listing) return;
  listing->sortByName();
  stack.push_back(Frame{std::move(*directory), std::move(*listing), 0, path.size(), depth});
}

}  // namespace

const platform::FileInfo* TreeEntry::info() {
  if (!detailed_ && !unreadable_) {
    // Relative to the open parent: the kernel looks up one name, not the whole path again.
    auto read =
        parent_ != nullptr ? parent_->statChild(name(), path_) : platform::statNoFollow(path_);
    if (read) {
      info_ = *read;
      detailed_ = true;
    } else {
      unreadable_ = true;
    }
  }
  return detailed_ ? &info_ : nullptr;
}

void walkTree(const std::string& root, const platform::FileInfo& rootInfo,
              platform::PathStyle style, std::size_t entryLimit, const TreeVisitor& visit) {
  std::string path = root;
  TreeEntry rootEntry(path, nullptr, 0, 0, 0, rootInfo, true);
  if (visit(rootEntry) != WalkStep::Continue) return;
  if (rootInfo.kind != platform::FileKind::Directory || entryLimit == 0) return;
  std::size_t left = entryLimit;
  std::vector<Frame> stack;
  pushListing(stack, platform::DirectoryHandle::open(path), path, 0, left);
  while (!stack.empty() && left > 0) {
    Frame& frame = stack.back();
    const auto& entries = frame.listing.entries();
    if (frame.next == entries.size()) {
      stack.pop_back();
      continue;
    }
    const platform::DirectoryListing::Entry& entry = entries[frame.next++];
    const int depth = frame.depth + 1;
    path.resize(frame.pathLength);
    const std::size_t directoryLength = path.size();
    if (!path.empty() && !platform::isPathSeparator(style, path.back()))
      path += pathSeparator(style);
    const std::size_t nameOffset = path.size();
    path += frame.listing.name(entry);
    TreeEntry visited(path, &frame.directory, directoryLength, nameOffset, depth, entry.info,
                      entry.detailed);
    --left;
    const WalkStep step = visit(visited);
    if (step == WalkStep::Stop) return;
    // `frame` may move once another listing is pushed; nothing of it is used after this.
    if (step == WalkStep::Continue && visited.kind() == platform::FileKind::Directory &&
        stack.size() < kMaxOpenDirectories && left > 0) {
      pushListing(stack, frame.directory.openChild(visited.name(), path), path, depth, left);
    }
  }
}

}  // namespace tarnview::collectors
