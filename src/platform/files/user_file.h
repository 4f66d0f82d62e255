#pragma once

#include <cstddef>
#include <string>

#include "base/error.h"
#include "platform/files/directory_listing.h"
#include "platform/files/open_file.h"

namespace tarnview::platform {

// A regular file opened for reading where another user controls the path, as the agent reads
// users' settings and model files with full rights. The open never follows a final link (or
// Windows reparse point), never waits on a pipe or device and never makes a terminal the
// agent's; whatever is found at the path is then checked on the open file itself.
class UserFile {
 public:
  // Fails unless the path names a regular file on a disk. With `seen` (an earlier lstat or
  // listing of the same path) it also fails when the file opened is not the one seen then.
  static base::Result<UserFile> open(const std::string& path, const FileInfo* seen = nullptr);

  // Kind, size, attributes and identity of the open file.
  const FileInfo& info() const { return info_; }
  // Reads from the start until `limit` bytes or the end, whichever comes first.
  base::Result<std::string> readUpTo(std::size_t limit) { return file_.readUpTo(limit); }

 private:
  UserFile(File file, const FileInfo& info) : file_(std::move(file)), info_(info) {}
  // Refuses anything but a regular file, and a file other than the one seen.
  static base::Status verify(const std::string& path, const FileInfo& opened, const FileInfo* seen);

  File file_;
  FileInfo info_;
};

// At most the first `limit` bytes of the user's regular file at `path` (see UserFile).
base::Result<std::string> readUserFilePrefix(const std::string& path, std::size_t limit,
                                             const FileInfo* seen = nullptr);

}  // namespace tarnview::platform
