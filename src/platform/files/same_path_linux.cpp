/*
 * Builds absolute paths from the working directory and tells files apart by device and inode
 * number.
 */
#include <sys/stat.h>
#include <cstdlib>
#include <unistd.h>

#include "platform/files/path.h"
#include "platform/files/same_path.h"

namespace tarnview::platform {

std::string absoluteCleanPath(const std::string& path) {
  if (path.empty()) return "";
  if (path.front() == '/') return cleanPath(path);
  // Given a null buffer, getcwd allocates the result itself, hence the free below.
  char* cwd = ::getcwd(nullptr, 0);
  if (cwd == nullptr) return "";
  std::string absolute = joinPath(std::string(cwd), path);
  ::free(cwd);
  return cleanPath(absolute);
}

bool sameFileOnDisk(const std::string& a, const std::string& b) {
  struct stat statA {}, statB {};
  // stat follows symbolic links, so a link and its target count as one file.
  if (::stat(a.c_str(), &statA) != 0 || ::stat(b.c_str(), &statB) != 0) return false;
  return statA.st_dev == statB.st_dev && statA.st_ino == statB.st_ino;
}

}  // namespace tarnview::platform
