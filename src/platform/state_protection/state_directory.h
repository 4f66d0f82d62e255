#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/files/directory_listing.h"
#include "platform/files/open_file.h"

namespace tarnview::platform {

// The agent's state directory, or a directory in it, held open: every file in it is opened
// relative to it, never through a link (Windows: any reparse point) at the directory's name or
// at the file's, so that a name swapped for a link after the directory was secured cannot carry
// the agent's reads and writes elsewhere. A directory or file whose owner is not trusted (Linux:
// root or this process's user; Windows: LocalSystem, the administrators or this process's user)
// is refused. Renaming or swapping the directory's own name after it was opened changes nothing
// for the holder: every step goes through the open directory, never its path.
class StateDirectory {
 public:
  // Fails when `path` is a link, not a directory, or of an untrusted owner.
  static base::Result<StateDirectory> open(const std::string& path);

  StateDirectory(StateDirectory&& other) noexcept;
  StateDirectory& operator=(StateDirectory&& other) noexcept;
  StateDirectory(const StateDirectory&) = delete;
  StateDirectory& operator=(const StateDirectory&) = delete;
  ~StateDirectory();

  const std::string& path() const { return path_; }

  // The directory `name` in this one, made with `mode` (Unix mode bits) when missing, opened
  // and checked as `open` does.
  base::Result<StateDirectory> openOrMakeDirectory(std::string_view name, unsigned mode) const;
  // The file `name` in this one, as File::open opens a path, but refused when it is a link or
  // of an untrusted owner. A missing file's error carries FileMissing.
  base::Result<File> openFile(std::string_view name, OpenMode mode,
                              unsigned permissions = 0600) const;
  // What is at `name`, a link not followed.
  base::Result<FileInfo> stat(std::string_view name) const;
  // Moves the entry `from` onto `to`, both in this directory, replacing a file at `to`.
  base::Status rename(std::string_view from, std::string_view to) const;
  // Removes the file `name`, or the link itself when it is one.
  base::Status remove(std::string_view name) const;

 private:
  // A file descriptor or a HANDLE; both platforms use -1 for none.
  using NativeHandle = std::intptr_t;
  static constexpr NativeHandle kNone = -1;

  StateDirectory(std::string path, NativeHandle handle) : path_(std::move(path)), handle_(handle) {}

  std::string path_;
  NativeHandle handle_ = kNone;
};

}  // namespace tarnview::platform
