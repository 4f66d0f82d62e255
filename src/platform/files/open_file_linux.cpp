/*
 * Implements File over Linux descriptors. open() turns a mode into flags and a descriptor, the
 * read and write loops repeat short or interrupted calls until the request is met or the input
 * ends, and close() gives the descriptor up. Reads, writes and permission changes act on that
 * descriptor, while rename and remove work on names. Errors name the operation and the path; here
 * only open() builds its error with fileError, so only its failures can carry FileMissing.
 */
#include "platform/files/open_file_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/linux/errno_error_linux.h"

namespace tarnview::platform {

// Writes never follow a link at the file's own name: a link planted there would turn the
// agent's write into one of the planter's choosing.
int openFlagsFor(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read:
      return O_RDONLY;
    case OpenMode::Truncate:
      return O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW;
    case OpenMode::Append:
      return O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW;
  }
  return O_RDONLY;
}

base::Error fileError(std::string_view verb, const std::string& path, int code) {
  base::Error error = errnoError(std::string(verb) + " " + path, code);
  if (code == ENOENT) return std::move(error).withPayload(FileMissing{});
  return error;
}

base::Result<File> File::open(const std::string& path, OpenMode mode, unsigned permissions) {
  int fd;
  do {
    // The permissions count only when O_CREAT makes a new file, and the umask can still clear bits
    // from them. O_CLOEXEC keeps the descriptor from leaking into programs started with exec.
    fd = ::open(path.c_str(), openFlagsFor(mode) | O_CLOEXEC, static_cast<mode_t>(permissions));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return base::fail(fileError("open", path, errno));
  return File(path, fd);
}

base::Status File::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return base::fail(errnoError("write " + path_, errno));
    }
    // A write may take only part of the bytes: if 4096 of 10000 go out, the next pass writes the
    // other 5904.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

base::Result<std::string> File::readAll() {
  std::string out;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return base::fail(errnoError("read " + path_, errno));
    }
    if (n == 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

base::Result<std::string> File::readUpTo(std::size_t limit) {
  // The whole limit is allocated up front, so memory follows limit and not the file's size. With
  // limit 64 and a 10-byte file, got ends at 10 and the resize drops the 54 unused bytes.
  std::string out(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t n = ::read(static_cast<int>(handle_), out.data() + got, limit - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return base::fail(errnoError("read " + path_, errno));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return out;
}

base::Status File::setPermissions(unsigned permissions) {
  if (::fchmod(static_cast<int>(handle_), static_cast<mode_t>(permissions)) != 0) {
    return base::fail(errnoError("chmod " + path_, errno));
  }
  return {};
}

base::Status File::sync() {
  if (::fsync(static_cast<int>(handle_)) != 0)
    return base::fail(errnoError("sync " + path_, errno));
  return {};
}

base::Status File::close() {
  if (handle_ == kNone) return {};
  // The member is cleared before the system call, so a failed close is not repeated by the
  // destructor.
  const int fd = static_cast<int>(std::exchange(handle_, kNone));
  // After EINTR the descriptor is already released on Linux; closing again could hit another.
  if (::close(fd) != 0 && errno != EINTR) return base::fail(errnoError("close " + path_, errno));
  return {};
}

base::Status renameReplacing(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    return base::fail(errnoError("rename " + from + " " + to, errno));
  }
  return {};
}

base::Status removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return base::fail(errnoError("remove " + path, errno));
  return {};
}

}  // namespace tarnview::platform
