#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/tree_removal_linux.h"
#include "platform/linux/errno_error_linux.h"
#include "platform/state_protection/state_dir_native.h"

// Every step below the state directory goes through the descriptor of the directory that was
// checked, never through a path, and follows no symbolic link: a user who swaps a name for a
// link meanwhile cannot point root's deletions or ownership changes elsewhere.
namespace tarnview::platform::state_dir {
namespace {

constexpr uid_t kRoot = 0;
constexpr mode_t kStateDirMode = 0700;
constexpr int kOpenDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
}  // namespace

base::Result<Protection> Protection::prepare() { return Protection(); }

std::string_view linkKind() { return "symbolic link"; }

bool isLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

base::Status removeLink(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return base::fail(errnoError("remove " + path, errno));
  return {};
}

base::Result<std::optional<std::string>> setAsideUnlessAgents(const std::string&) {
  return std::nullopt;
}

base::Result<bool> createDirectoryIfMissing(const std::string& path, const Protection&) {
  if (::mkdir(path.c_str(), kStateDirMode) == 0) return true;
  if (errno == EEXIST) return false;
  return base::fail(errnoError("mkdir " + path, errno));
}

base::Result<Directory> Directory::open(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), kOpenDirectoryFlags));
  if (!fd.valid()) return base::fail(errnoError("open " + path, errno));
  return Directory(std::move(fd));
}

bool Directory::ownedByTrusted() const {
  struct stat st {};
  return ::fstat(fd_.get(), &st) == 0 && st.st_uid == kRoot;
}

// The group is left as it is: with mode 0700 it grants nothing.
base::Status Directory::protect(const Protection&) const {
  if (::fchown(fd_.get(), kRoot, static_cast<gid_t>(-1)) != 0) {
    return base::fail(errnoError("chown", errno));
  }
  if (::fchmod(fd_.get(), kStateDirMode) != 0) return base::fail(errnoError("chmod", errno));
  return {};
}

std::vector<std::string> Directory::names() const { return directoryNamesAt(fd_.get()); }

// An entry that cannot be examined counts as foreign and is removed.
EntryFacts Directory::examine(const std::string& name) const {
  struct stat st {};
  if (::fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  return EntryFacts{S_ISLNK(st.st_mode), st.st_uid == kRoot, S_ISDIR(st.st_mode)};
}

void Directory::removeEntry(const std::string& name) const { removeTreeAt(fd_.get(), name); }

bool Directory::holds(const std::string& name) const {
  struct stat st {};
  return ::fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// A kept entry is root's already and sits in a directory no one else can enter; its own mode
// is its writer's choice (0640 for the status file and the log, 0755 for the log directory).
void Directory::protectEntry(const std::string&, const Protection&) const {}

std::optional<Directory> Directory::openEntry(const std::string& name) const {
  UniqueFd fd(::openat(fd_.get(), name.c_str(), kOpenDirectoryFlags));
  if (!fd.valid()) return std::nullopt;
  return Directory(std::move(fd));
}

}  // namespace tarnview::platform::state_dir
