#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/files/directory_listing.h"

namespace tarnview::platform {

// An open directory from which a tree walk goes down by name, so that a directory that a user
// swaps for a link (or junction) after it was listed is never followed into another tree.
class DirectoryHandle {
 public:
  // Fails when `path` itself is a link or not a directory.
  static base::Result<DirectoryHandle> open(const std::string& path);

  DirectoryHandle(DirectoryHandle&& other) noexcept;
  DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;
  ~DirectoryHandle();

  // The directory `name` directly in this one, opened relative to this one; fails when it is
  // a link or not a directory now. `path` is its full path, for error texts.
  base::Result<DirectoryHandle> openChild(std::string_view name, const std::string& path) const;
  // The metadata of the entry `name` in this directory, a link not followed, as statNoFollow
  // of its full `path` gives it but without looking up every directory on the way again.
  base::Result<FileInfo> statChild(std::string_view name, const std::string& path) const;
  // The entries, as listDirectory gives them, read in pieces: at most `maxEntries` are kept,
  // the first in byte order of the names. Reads from the start on every call.
  base::Result<DirectoryListing> list(std::size_t maxEntries = DirectoryListing::kAllEntries) const;

 private:
  // A file descriptor or a HANDLE; both platforms use -1 for none.
  using NativeHandle = std::intptr_t;
  static constexpr NativeHandle kNone = -1;

  DirectoryHandle(std::string path, NativeHandle handle)
      : path_(std::move(path)), handle_(handle) {}

  std::string path_;
  NativeHandle handle_ = kNone;
  // Whether a listing has moved the read position, which the next must then rewind. A tree
  // walk lists each directory once, and a rewind is a system call per directory.
  mutable bool listed_ = false;
};

}  // namespace tarnview::platform
