#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/unique_fd_linux.h"

namespace tarnview::collectors {

// The ids of the processes that /proc lists, ascending. Processes come and go while the list
// is read: what could be read is kept, and nothing is reported.
std::vector<std::int64_t> listProcessIds();

// The directory of one process: "/proc/<pid>".
std::string procDirectory(std::int64_t pid);

// The content of a file under /proc; empty when the process has gone or hides it.
std::string procFileText(const std::string& path);

// The target of a link under /proc (an executable, an open file or "socket:[<inode>]");
// nullopt when the process has gone or hides it. One readlink, with no stat before it: a scan
// reads several for every process.
std::optional<std::string> procLinkTarget(const std::string& path);

// The path of the process's executable; empty for kernel threads, and for other users'
// processes when the agent is not root.
std::string procExecutable(std::int64_t pid);

// The directory of one process under /proc, held open. Everything read through it is of the
// process it was opened for: once that process has ended, reads fail even when its id already
// names another, so one record never mixes two processes.
class ProcDirectory {
 public:
  static std::optional<ProcDirectory> open(std::int64_t pid);

  // At most `limit` bytes of a file in it; empty when the process has gone or hides it.
  std::string text(const char* name, std::size_t limit = static_cast<std::size_t>(-1)) const;
  // The target of a link in it; nullopt when the process has gone or hides it.
  std::optional<std::string> linkTarget(const char* name) const;

 private:
  explicit ProcDirectory(platform::UniqueFd fd) : fd_(std::move(fd)) {}
  platform::UniqueFd fd_;
};

}  // namespace tarnview::collectors
