/*
 * Lists the processes in /proc and reads their files and links, either by a path built from the id
 * or through a ProcDirectory that holds one process's directory open. By path, each read looks the
 * id up anew, so two reads may meet different processes; the held descriptor rules that out. Both
 * ways share linkTargetAt for links. Failures come back as empty or nullopt, with no reason given.
 */
#include "collectors/process/proc_listing_linux.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>

#include "base/text/decimal.h"
#include "collectors/process/proc_files_linux.h"
#include "platform/files/directory_listing.h"
#include "platform/files/whole_file.h"

namespace tarnview::collectors {

std::vector<std::int64_t> listProcessIds() {
  std::vector<std::int64_t> pids;
  const base::Result<platform::DirectoryListing> listing = platform::listDirectory("/proc");
  if (!listing) return pids;
  for (const platform::DirectoryListing::Entry& entry : listing->entries()) {
    // The other entries of /proc are not processes.
    const std::optional<std::int64_t> pid = base::parseDecimal(listing->name(entry));
    if (pid && *pid > 0) pids.push_back(*pid);
  }
  std::sort(pids.begin(), pids.end());
  return pids;
}

std::string procDirectory(std::int64_t pid) { return "/proc/" + std::to_string(pid); }

std::string procFileText(const std::string& path) { return platform::readFile(path).value_or(""); }

namespace {

// readlink, or readlinkat relative to a directory.
std::optional<std::string> linkTargetAt(int dirFd, const char* path) {
  // A target of 255 bytes is done in one read; one of 256 fills the buffer and is read again with
  // 512.
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(dirFd, path, target.data(), target.size());
    if (length < 0) return std::nullopt;
    // A target that fills the buffer may have been cut: read again with room to spare.
    if (static_cast<std::size_t>(length) < target.size()) {
      // readlinkat writes no terminating NUL, so the length it returns is what ends the string.
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace

std::optional<std::string> procLinkTarget(const std::string& path) {
  // AT_FDCWD makes a relative path start at the working directory; an absolute one ignores it.
  return linkTargetAt(AT_FDCWD, path.c_str());
}

std::string procExecutable(std::int64_t pid) {
  const std::optional<std::string> exe = procLinkTarget(procDirectory(pid) + "/exe");
  return exe ? executablePathOf(*exe) : "";
}

std::optional<ProcDirectory> ProcDirectory::open(std::int64_t pid) {
  platform::UniqueFd fd(
      ::open(procDirectory(pid).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) return std::nullopt;
  return ProcDirectory(std::move(fd));
}

std::string ProcDirectory::text(const char* name, std::size_t limit) const {
  // The name is looked up in the held directory, not by process id. O_NOFOLLOW makes links such as
  // "exe" fail here; linkTarget reads those.
  platform::UniqueFd file(::openat(fd_.get(), name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!file.valid()) return "";
  std::string text;
  char buffer[16 * 1024];
  while (text.size() < limit) {
    // Asking for no more than what is left keeps the text within the limit: with a limit of 3,
    // three bytes are requested.
    const ssize_t got = ::read(file.get(), buffer, std::min(sizeof buffer, limit - text.size()));
    if (got < 0 && errno == EINTR) continue;
    // End of file and an error both end the loop, and what was read before an error is kept.
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

std::optional<std::string> ProcDirectory::linkTarget(const char* name) const {
  return linkTargetAt(fd_.get(), name);
}

}  // namespace tarnview::collectors
