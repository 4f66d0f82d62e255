#include <map>
#include <optional>

#include "collectors/process/command_line_bound.h"
#include "collectors/process/proc_files_linux.h"
#include "collectors/process/proc_listing_linux.h"
#include "collectors/process/processes.h"
#include "platform/linux/user_names_linux.h"

namespace tarnview::collectors {
namespace {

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
  const std::optional<ProcDirectory> dir = ProcDirectory::open(pid);
  if (!dir) return std::nullopt;
  const std::optional<ProcStat> stat = parseProcStat(dir->text("stat"));
  if (!stat) return std::nullopt;

  Process process;
  process.PID = pid;
  process.PPID = stat->ppid;
  const std::optional<std::string> exe = dir->linkTarget("exe");
  process.Exe = exe ? executablePathOf(*exe) : "";
  // One byte past the bound tells a cut command line from one that fits.
  const std::string cmdline = dir->text("cmdline", kCommandLineBytes + 1);
  process.Args = commandLineText(cmdline);
  process.Name = linuxProcessName(process.Exe, stat->comm, cmdline);
  if (const std::optional<uint32_t> uid = effectiveUid(dir->text("status"))) {
    process.User = users.nameOf(*uid);
  }
  return process;
}

}  // namespace

std::vector<Process> CollectProcesses() {
  std::vector<Process> processes;
  UserNames users;
  for (const int64_t pid : listProcessIds()) {
    if (std::optional<Process> process = readProcess(pid, users)) {
      processes.push_back(std::move(*process));
    }
  }
  boundCommandLines(processes);
  return processes;
}

}  // namespace tarnview::collectors
