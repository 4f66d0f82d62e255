#include "platform/files/tree_removal_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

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

// A directory on another device is a mount point, whose file system is not ours to empty.
bool onOtherDevice(int dirFd, int innerFd) {
  struct stat outer {};
  struct stat inner {};
  return ::fstat(dirFd, &outer) != 0 || ::fstat(innerFd, &inner) != 0 ||
         outer.st_dev != inner.st_dev;
}

void removeTreeAt(int dirFd, const char* name, int depthLeft) {
  if (::unlinkat(dirFd, name, 0) == 0 || errno != EISDIR || depthLeft == 0) return;
  UniqueFd inner(::openat(dirFd, name, kOpenDirectoryFlags));
  if (!inner.valid() || onOtherDevice(dirFd, inner.get())) return;
  for (const std::string& child : directoryNamesAt(inner.get())) {
    removeTreeAt(inner.get(), child.c_str(), depthLeft - 1);
  }
  ::unlinkat(dirFd, name, AT_REMOVEDIR);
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
  removeTreeAt(dirFd, name.c_str(), kRemovalDepth);
}

void removeTree(const std::string& path) {
  const std::string name(lastPathElement(nativePathStyle(), path));
  if (name.empty() || name == "." || name == "..") return;
  UniqueFd parent(::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.valid()) removeTreeAt(parent.get(), name);
}

}  // namespace tarnview::platform
