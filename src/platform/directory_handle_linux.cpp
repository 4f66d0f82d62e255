/*
 * Keeps a directory open by its file descriptor, and opens children and lists entries through it.
 * A handle owns its descriptor: moving passes it on and leaves kNone behind, so that it is closed
 * once.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/directory_handle.h"
#include "platform/directory_linux.h"
#include "platform/errno_error_linux.h"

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
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, kNone)) {}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
  // Without this check, assigning a handle to itself would close the descriptor it is meant to
  // keep.
  if (this != &other) {
    if (handle_ != kNone) ::close(static_cast<int>(handle_));
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, kNone);
  }
  return *this;
}

DirectoryHandle::~DirectoryHandle() {
  if (handle_ != kNone) ::close(static_cast<int>(handle_));
}

base::Result<DirectoryHandle> DirectoryHandle::openChild(std::string_view name,
                                                         const std::string& path) const {
  // The name is looked up in the open directory itself, even if that has been renamed since; path
  // serves the error message and the new handle.
  const int fd = ::openat(static_cast<int>(handle_), std::string(name).c_str(), kFlags);
  if (fd < 0) return base::fail(errnoError("open directory " + path, errno));
  return DirectoryHandle(path, fd);
}

base::Result<DirectoryListing> DirectoryHandle::list() const {
  const int fd = static_cast<int>(handle_);
  // The read position stays with the descriptor, so without rewinding, a second listing would go
  // on where the first ended.
  if (::lseek(fd, 0, SEEK_SET) != 0) return base::fail(errnoError("rewind " + path_, errno));
  return readDirectoryEntries(fd);
}

}  // namespace tarnview::platform
