#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/files/directory_listing_linux.h"
#include "platform/files/user_file.h"
#include "platform/linux/errno_error_linux.h"

namespace tarnview::platform {

base::Result<UserFile> UserFile::open(const std::string& path, const FileInfo* seen) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer, a device for its hardware.
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd;
  do {
    fd = ::open(path.c_str(), kFlags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return base::fail(errnoError("open " + path, errno));
  File file(path, fd);  // closes the descriptor from here on
  struct stat st {};
  if (::fstat(fd, &st) != 0) return base::fail(errnoError("fstat " + path, errno));
  const FileInfo info = fileInfoOfStat(st);
  if (base::Status verified = verify(path, info, seen); !verified) {
    return base::fail(verified.error());
  }
  return UserFile(std::move(file), info);
}

}  // namespace tarnview::platform
