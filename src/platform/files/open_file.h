#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tarnview::platform {

enum class OpenMode {
  Read,      // an existing file, for reading
  Truncate,  // created when missing, emptied when present, for writing
  Append,    // created when missing; every write lands at the end, for writing
};

// Carried by the error of File::open when nothing is at the path (or its directory is missing).
struct FileMissing {};

// An open file, closed when the object goes away. Permissions are Unix mode bits (0600); on
// Windows only the owner-write bit has an effect: without it the file is read-only.
class File {
 public:
  // Permissions apply when the file is created.
  static base::Result<File> open(const std::string& path, OpenMode mode,
                                 unsigned permissions = 0600);

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  const std::string& path() const { return path_; }

  // Writes every byte, however many calls that takes.
  base::Status writeAll(std::string_view bytes);
  // Reads from the current position to the end.
  base::Result<std::string> readAll();
  // Reads from the current position until `limit` bytes or the end, whichever comes first.
  base::Result<std::string> readUpTo(std::size_t limit);
  base::Status setPermissions(unsigned permissions);
  // Returns once the contents are on the storage device.
  base::Status sync();
  base::Status close();

 private:
  // A file descriptor or a HANDLE; both platforms use -1 for none.
  using NativeHandle = std::intptr_t;
  static constexpr NativeHandle kNone = -1;

  friend class UserFile;
  friend class StateDirectory;

  File(std::string path, NativeHandle handle) : path_(std::move(path)), handle_(handle) {}

  std::string path_;
  NativeHandle handle_ = kNone;
};

// Moves `from` onto `to` in one step, replacing a file that is there.
base::Status renameReplacing(const std::string& from, const std::string& to);
base::Status removeFile(const std::string& path);

}  // namespace tarnview::platform
