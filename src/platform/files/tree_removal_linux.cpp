#include "platform/files/tree_removal_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "platform/files/path.h"
#include "platform/linux/unique_fd_linux.h"

namespace tarnview::platform {
namespace {

constexpr int kOpenDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Each level of a removal holds a descriptor and a stack frame; a planted tree deeper than this
// is left below the first levels.
constexpr int kRemovalDepth = 256;

struct DirStreamCloser {
  void operator()(DIR* stream) const { ::closedir(stream); }
};

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

std::optional<dev_t> deviceOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return info.st_dev;
}

// Everything below the open directory `dirFd` that lies on `device`: a directory on another
// device is a mount point, whose file system is not ours to empty.
void removeEntriesOf(int dirFd, dev_t device, int depthLeft);

void removeTreeAt(int dirFd, const char* name, dev_t device, int depthLeft) {
  if (::unlinkat(dirFd, name, 0) == 0 || errno != EISDIR || depthLeft == 0) return;
  UniqueFd inner(::openat(dirFd, name, kOpenDirectoryFlags));
  if (!inner.valid() || deviceOf(inner.get()) != device) return;
  removeEntriesOf(inner.get(), device, depthLeft - 1);
  ::unlinkat(dirFd, name, AT_REMOVEDIR);
}

void removeEntriesOf(int dirFd, dev_t device, int depthLeft) {
  for (const std::string& child : directoryNamesAt(dirFd)) {
    removeTreeAt(dirFd, child.c_str(), device, depthLeft);
  }
}

}  // namespace

std::vector<std::string> directoryNamesAt(int dirFd) {
  std::vector<std::string> names;
  // The stream takes over the descriptor it is given; the directory keeps its own.
  UniqueFd copy(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
  if (!copy.valid()) return names;
  std::unique_ptr<DIR, DirStreamCloser> stream(::fdopendir(copy.get()));
  if (!stream) return names;
  copy.release();
  ::rewinddir(stream.get());
  while (const struct dirent* entry = ::readdir(stream.get())) {
    if (!isDotOrDotDot(entry->d_name)) names.emplace_back(entry->d_name);
  }
  return names;
}

void removeTreeAt(int dirFd, const std::string& name) {
  if (const std::optional<dev_t> device = deviceOf(dirFd)) {
    removeTreeAt(dirFd, name.c_str(), *device, kRemovalDepth);
  }
}

// As `rm --one-file-system` does, the tree's own device is the one emptied: a state directory
// that is a volume of its own is emptied, and stays as the mount point it is.
void removeTree(const std::string& path) {
  const std::string name(lastPathElement(nativePathStyle(), path));
  if (name.empty() || name == "." || name == "..") return;
  UniqueFd parent(::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.valid()) return;
  if (::unlinkat(parent.get(), name.c_str(), 0) == 0 || errno != EISDIR) return;
  UniqueFd top(::openat(parent.get(), name.c_str(), kOpenDirectoryFlags));
  const std::optional<dev_t> device = top.valid() ? deviceOf(top.get()) : std::nullopt;
  if (!device) return;
  removeEntriesOf(top.get(), *device, kRemovalDepth - 1);
  ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR);
}

}  // namespace tarnview::platform
