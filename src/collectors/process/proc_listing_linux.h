#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace tarnview::collectors
