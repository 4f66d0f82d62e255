/*
 * Reads directories with getdents64 and translates stat results into FileInfo. Both listDirectory
 * and DirectoryHandle::list end in readDirectoryEntries, which takes an open descriptor and leaves
 * closing it to the caller. Entries normally carry just their kind, taken from the directory
 * record.
 */
#include "platform/files/directory_listing_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/files/directory_listing.h"
#include "platform/linux/errno_error_linux.h"
#include "platform/linux/unique_fd_linux.h"

namespace tarnview::platform {
namespace {

FileKind kindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISLNK(mode)) return FileKind::Link;
  return FileKind::Other;
}

FileKind kindOfType(unsigned char type) {
  switch (type) {
    case DT_DIR:
      return FileKind::Directory;
    case DT_REG:
      return FileKind::Regular;
    case DT_LNK:
      return FileKind::Link;
    default:
      return FileKind::Other;
  }
}

// Compares character by character and stops at the terminator: ".." matches, while ".c" and "..a"
// do not.
bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The directory type from getdents is enough for the walk; only file systems that leave it
// unknown cost a stat per entry.
void addEntry(DirectoryListing& listing, int dirFd, const struct dirent64& entry) {
  if (isDotOrDotDot(entry.d_name)) return;
  if (entry.d_type != DT_UNKNOWN) {
    // The false marks the size as unknown, although FileInfo holds 0 there.
    listing.add(entry.d_name, FileInfo{kindOfType(entry.d_type)}, false);
    return;
  }
  struct stat st {};
  // Links are not followed, so the kind agrees with what a directory record would say. An entry
  // that cannot be examined is left out and not counted.
  if (::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  listing.add(entry.d_name, fileInfoOfStat(st), true);
}

}  // namespace

FileInfo fileInfoOfStat(const struct stat& st) {
  return FileInfo{kindOfMode(st.st_mode), static_cast<int64_t>(st.st_size), 0,
                  static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

base::Result<FileInfo> statNoFollow(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return base::fail(errnoError("lstat " + path, errno));
  return fileInfoOfStat(st);
}

DirectoryListing readDirectoryEntries(int dirFd, std::size_t maxEntries) {
  DirectoryListing listing(maxEntries);
  // The kernel writes whole records into the buffer, which must be aligned because they are read
  // in place as dirent64.
  alignas(struct dirent64) char buffer[32 * 1024];
  for (;;) {
    const ssize_t got = ::getdents64(dirFd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      // An interrupted call is simply repeated; other errors end the listing, keeping what was
      // read.
      if (errno == EINTR) continue;
      listing.markIncomplete();
      break;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      addEntry(listing, dirFd, *entry);
      // Records vary in length with their names, so the step comes from the record and not from
      // sizeof.
      at += entry->d_reclen;
    }
  }
  return listing;
}

base::Result<DirectoryListing> listDirectory(const std::string& path, std::size_t maxEntries) {
  // O_NOFOLLOW is absent on purpose: unlike DirectoryHandle::open, this follows a link at the
  // path.
  UniqueFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return base::fail(errnoError("open directory " + path, errno));
  return readDirectoryEntries(dir.get(), maxEntries);
}

}  // namespace tarnview::platform
