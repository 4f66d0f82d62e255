/*
 * Opens a directory once and then reaches the entries in it by name relative to that descriptor,
 * through openat, mkdirat, fstatat, renameat and unlinkat. Opening a directory or file takes two
 * steps: an open that refuses a link as the last component, then an owner check on the descriptor
 * it returned. The stored path serves joined names and error messages after that, not lookups. The
 * descriptor belongs to one object at a time, passes on by move and is closed on destruction.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files/directory_listing_linux.h"
#include "platform/files/open_file_linux.h"
#include "platform/files/path.h"
#include "platform/linux/errno_error_linux.h"
#include "platform/state_protection/state_directory.h"

namespace tarnview::platform {
namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Root's files, and when not running as root, this user's own state.
bool trustedOwner(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

// Asks the open descriptor, not the path, so the owner checked belongs to the very object that
// later calls use, even if the name is swapped in between.
base::Status checkOwner(int fd, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return base::fail(errnoError("stat " + path, errno));
  // Running as root accepts user 0 alone; running as user 1000 accepts 0 and 1000.
  if (!trustedOwner(st.st_uid)) {
    return base::fail(path + " is owned by user " + std::to_string(st.st_uid) +
                      ", not by root or this process's user");
  }
  return {};
}

// O_NOFOLLOW fails a link with ELOOP, or ENOTDIR beside O_DIRECTORY, whose own texts ("too
// many levels", "not a directory") would mislead.
base::Error openFailure(int dirFd, const char* name, const std::string& path, int code) {
  // The second look at the name only chooses the wording. The open has already failed, and `code`
  // holds its errno because fstatat may overwrite the global one.
  struct stat st {};
  if ((code == ELOOP || code == ENOTDIR) && ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode)) {
    return base::Error("open " + path + ": a symbolic link");
  }
  return fileError("open", path, code);
}

// Repeats an open that a signal interrupted. `mode` counts only when the flags can create a file.
int openRetrying(int dirFd, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::openat(dirFd, name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

base::Result<StateDirectory> StateDirectory::open(const std::string& path) {
  const int fd = openRetrying(AT_FDCWD, path.c_str(), kDirectoryFlags);
  if (fd < 0) return base::fail(openFailure(AT_FDCWD, path.c_str(), path, errno));
  // Takes the descriptor before the owner check, so that the early return on a refused owner
  // closes it.
  StateDirectory directory(path, fd);
  if (base::Status owned = checkOwner(fd, path); !owned) return base::fail(owned.error());
  return directory;
}

StateDirectory::StateDirectory(StateDirectory&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, kNone)) {}

StateDirectory& StateDirectory::operator=(StateDirectory&& other) noexcept {
  // Without this test, assigning an object to itself would close its descriptor and then keep the
  // dead number.
  if (this != &other) {
    if (handle_ != kNone) ::close(static_cast<int>(handle_));
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, kNone);
  }
  return *this;
}

StateDirectory::~StateDirectory() {
  if (handle_ != kNone) ::close(static_cast<int>(handle_));
}

base::Result<StateDirectory> StateDirectory::openOrMakeDirectory(std::string_view name,
                                                                 unsigned mode) const {
  // The system calls need a terminating null, which a string_view does not promise.
  const std::string inner(name);
  const std::string path = joinPath(path_, inner);
  const int dirFd = static_cast<int>(handle_);
  // EEXIST is no failure: whatever already has the name goes through the same open and owner check
  // as a new directory, and keeps its own mode.
  if (::mkdirat(dirFd, inner.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
    return base::fail(errnoError("mkdir " + path, errno));
  }
  const int fd = openRetrying(dirFd, inner.c_str(), kDirectoryFlags);
  if (fd < 0) return base::fail(openFailure(dirFd, inner.c_str(), path, errno));
  StateDirectory directory(path, fd);
  if (base::Status owned = checkOwner(fd, path); !owned) return base::fail(owned.error());
  return directory;
}

base::Result<File> StateDirectory::openFile(std::string_view name, OpenMode mode,
                                            unsigned permissions) const {
  const std::string inner(name);
  const std::string path = joinPath(path_, inner);
  // Emptied only once its owner is known: a file that is not the agent's is left as it is.
  const int flags = (openFlagsFor(mode) & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC;
  const int fd = openRetrying(static_cast<int>(handle_), inner.c_str(), flags,
                              static_cast<mode_t>(permissions));
  if (fd < 0) return base::fail(openFailure(static_cast<int>(handle_), inner.c_str(), path, errno));
  File file(path, fd);
  if (base::Status owned = checkOwner(fd, path); !owned) return base::fail(owned.error());
  // Comes after the owner check, making up for the O_TRUNC masked out of the flags above.
  if (mode == OpenMode::Truncate && ::ftruncate(fd, 0) != 0) {
    return base::fail(errnoError("truncate " + path, errno));
  }
  return file;
}

base::Result<FileInfo> StateDirectory::stat(std::string_view name) const {
  const std::string inner(name);
  struct stat st {};
  if (::fstatat(static_cast<int>(handle_), inner.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return base::fail(fileError("lstat", joinPath(path_, inner), errno));
  }
  return fileInfoOfStat(st);
}

base::Status StateDirectory::rename(std::string_view from, std::string_view to) const {
  const std::string source(from);
  const std::string target(to);
  const int dirFd = static_cast<int>(handle_);
  // A link at either name is itself moved or replaced, not followed.
  if (::renameat(dirFd, source.c_str(), dirFd, target.c_str()) != 0) {
    return base::fail(
        errnoError("rename " + joinPath(path_, source) + " " + joinPath(path_, target), errno));
  }
  return {};
}

base::Status StateDirectory::remove(std::string_view name) const {
  const std::string inner(name);
  // With flags 0, unlinkat refuses a directory.
  if (::unlinkat(static_cast<int>(handle_), inner.c_str(), 0) != 0) {
    return base::fail(fileError("remove", joinPath(path_, inner), errno));
  }
  return {};
}

}  // namespace tarnview::platform
