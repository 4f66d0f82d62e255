#include <charconv>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "collectors/proc_files_linux.h"
#include "collectors/processes.h"
#include "platform/file_io.h"
#include "platform/user_names_linux.h"

namespace tarnview::collectors {
namespace {

// Process directories are named by their pid; the other entries of /proc are not processes.
std::optional<int64_t> pidOf(const std::string& entryName) {
  int64_t pid = 0;
  const char* end = entryName.data() + entryName.size();
  const auto [stop, error] = std::from_chars(entryName.data(), end, pid);
  if (error != std::errc() || stop != end || pid <= 0) {
    return std::nullopt;
  }
  return pid;
}

// A file of /proc/<pid>/; empty when the process has gone or hides it.
std::string procText(const std::string& dir, const char* name) {
  auto text = platform::readFile(dir + "/" + name);
  return text ? std::move(*text) : std::string();
}

// Account names by user id, looked up once per collection.
class UserNames {
 public:
  std::string nameOf(uint32_t uid) {
    auto [entry, inserted] = names_.try_emplace(uid);
    if (inserted) entry->second = platform::userNameOf(uid).value_or(std::to_string(uid));
    return entry->second;
  }

 private:
  std::map<uint32_t, std::string> names_;
};

// One process, as much of it as can still be read; nullopt once it has exited.
std::optional<Process> readProcess(int64_t pid, UserNames& users) {
  const std::string dir = "/proc/" + std::to_string(pid);
  const std::optional<ProcStat> stat = parseProcStat(procText(dir, "stat"));
  if (!stat) return std::nullopt;

  Process process;
  process.PID = pid;
  process.PPID = stat->ppid;
  std::error_code error;
  // Kernel threads have no executable, and other users' are hidden from a non-root agent.
  const std::filesystem::path exe = std::filesystem::read_symlink(dir + "/exe", error);
  if (!error) process.Exe = executablePathOf(exe.native());
  const std::string cmdline = procText(dir, "cmdline");
  process.Args = commandLineText(cmdline);
  process.Name = linuxProcessName(process.Exe, stat->comm, cmdline);
  if (const std::optional<uint32_t> uid = effectiveUid(procText(dir, "status"))) {
    process.User = users.nameOf(*uid);
  }
  return process;
}

}  // namespace

std::vector<Process> CollectProcesses() {
  std::vector<Process> processes;
  UserNames users;
  std::error_code error;
  std::filesystem::directory_iterator entries("/proc", error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::optional<int64_t> pid = pidOf(entries->path().filename().native());
    if (!pid) continue;
    if (std::optional<Process> process = readProcess(*pid, users)) {
      processes.push_back(std::move(*process));
    }
  }
  return processes;
}

}  // namespace tarnview::collectors
