/*
 * Walks down directories through file descriptors: open starts at a full path, and openChild and
 * statChild resolve one name against the descriptor already held. Each object owns its descriptor
 * and closes it once, with kNone marking an object that owns none. The read position belongs to
 * the descriptor, so listed_ moves along with it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files/directory_handle.h"
#include "platform/files/directory_listing_linux.h"
#include "platform/linux/errno_error_linux.h"

namespace tarnview::platform {
namespace {

// O_NOFOLLOW makes a link fail the open; O_DIRECTORY anything else but a directory.
constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

base::Result<DirectoryHandle> DirectoryHandle::open(const std::string& path) {
  const int fd = ::open(path.c_str(), kFlags);
  if (fd < 0) return base::fail(errnoError("open directory " + path, errno));
  return DirectoryHandle(path, fd);
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(std::exchange(other.handle_, kNone)),
      listed_(other.listed_) {}

// The descriptor held so far is closed before the new one is taken over; the self check keeps an
// object from closing the one it is about to keep.
DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNone) ::close(static_cast<int>(handle_));
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, kNone);
    listed_ = other.listed_;
  }
  return *this;
}

DirectoryHandle::~DirectoryHandle() {
  if (handle_ != kNone) ::close(static_cast<int>(handle_));
}

base::Result<DirectoryHandle> DirectoryHandle::openChild(std::string_view name,
                                                         const std::string& path) const {
  // The name is copied because a string_view need not end in the null that openat expects. The
  // path serves only the error text and later messages.
  const int fd = ::openat(static_cast<int>(handle_), std::string(name).c_str(), kFlags);
  if (fd < 0) return base::fail(errnoError("open directory " + path, errno));
  return DirectoryHandle(path, fd);
}

base::Result<FileInfo> DirectoryHandle::statChild(std::string_view name,
                                                  const std::string& path) const {
  struct stat st {};
  if (::fstatat(static_cast<int>(handle_), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) !=
      0) {
    return base::fail(errnoError("lstat " + path, errno));
  }
  return fileInfoOfStat(st);
}

base::Result<DirectoryListing> DirectoryHandle::list(std::size_t maxEntries) const {
  const int fd = static_cast<int>(handle_);
  // getdents continues where the last read stopped, so without the rewind a second listing would
  // come back empty.
  if (listed_ && ::lseek(fd, 0, SEEK_SET) != 0) {
    return base::fail(errnoError("rewind " + path_, errno));
  }
  // Set before reading, because a read that fails part-way has moved the position too.
  listed_ = true;
  return readDirectoryEntries(fd, maxEntries);
}

}  // namespace tarnview::platform
