#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files/directory_handle.h"
#include "platform/files/directory_listing.h"
#include "platform/files/path.h"

namespace tarnview::collectors {

// One entry met by walkTree, valid only during the visit.
class TreeEntry {
 public:
  // `parent` is the open directory that holds the entry; nullptr for the root.
  TreeEntry(const std::string& path, const platform::DirectoryHandle* parent,
            std::size_t directoryLength, std::size_t nameOffset, int depth,
            const platform::FileInfo& info, bool detailed)
      : path_(path),
        parent_(parent),
        directoryLength_(directoryLength),
        nameOffset_(nameOffset),
        depth_(depth),
        info_(info),
        detailed_(detailed) {}

  const std::string& path() const { return path_; }
  // The directory that holds the entry; empty for the root.
  std::string_view directory() const { return std::string_view(path_).substr(0, directoryLength_); }
  std::string_view name() const { return std::string_view(path_).substr(nameOffset_); }
  // 0 for the root, 1 for the entries in it, and so on.
  int depth() const { return depth_; }
  platform::FileKind kind() const { return info_.kind; }
  // Size and attributes, read on the first call where the listing did not give them; nullptr
  // when they cannot be read.
  const platform::FileInfo* info();

 private:
  const std::string& path_;
  const platform::DirectoryHandle* parent_;
  std::size_t directoryLength_;
  std::size_t nameOffset_;
  int depth_;
  platform::FileInfo info_;
  bool detailed_;
  bool unreadable_ = false;
};

enum class WalkStep { Continue, SkipDirectory, Stop };

using TreeVisitor = std::function<WalkStep(TreeEntry&)>;

// Visits `root` and then everything below it depth-first, the entries of each directory in
// byte order of their names. Links are visited but never followed: each directory is opened
// relative to its parent, and refused when it is a link by then. Directories that cannot be
// opened or listed, and those more than 127 levels below the root, are visited but not entered.
// `rootInfo` is the root's own metadata: anything but a directory is visited alone.
// The walk ends once `entryLimit` entries below the root were visited. Each directory is read in
// pieces and no listing keeps more entries than are left to visit, so memory stays bounded
// however many entries one directory holds.
void walkTree(const std::string& root, const platform::FileInfo& rootInfo,
              platform::PathStyle style, std::size_t entryLimit, const TreeVisitor& visit);

}  // namespace tarnview::collectors
