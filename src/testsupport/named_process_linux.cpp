#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "testsupport/named_process.h"

extern char** environ;

namespace tarnview::testsupport {
namespace {

// The shell runs sleep as a child and waits for it rather than replacing itself with it, so
// the process keeps the name of the shell copy.
constexpr const char* kWaitScript = "sleep 60; exit 0";

// The child has replaced the spawning copy of this test binary once its exe link names the
// shell copy.
bool waitForExec(int pid, const std::string& executable) {
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  for (int attempt = 0; attempt < 500; ++attempt) {
    std::error_code error;
    if (std::filesystem::read_symlink(link, error) == executable) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

base::Result<NamedProcess> NamedProcess::start(const std::string& dir, const std::string& fileName,
                                               const std::vector<std::string>& arguments) {
  const std::string executable = dir + "/" + fileName;
  std::error_code error;
  std::filesystem::copy_file("/bin/sh", executable, error);
  if (error) return base::fail("copy /bin/sh to " + executable + ": " + error.message());

  std::vector<std::string> argv = {executable, "-c", kWaitScript};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::string commandLine;
  std::vector<char*> argvPointers;
  for (std::string& argument : argv) {
    commandLine += (commandLine.empty() ? "" : " ") + argument;
    argvPointers.push_back(argument.data());
  }
  argvPointers.push_back(nullptr);

  // A process group of its own, so that the shell's sleeping child goes with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, executable.c_str(), nullptr, &attributes, argvPointers.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return base::fail("spawn " + executable + ": " + std::strerror(spawned));

  NamedProcess process(pid, executable, commandLine);
  if (!waitForExec(pid, executable)) return base::fail("no exec of " + executable);
  return process;
}

NamedProcess::NamedProcess(NamedProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      executable_(std::move(other.executable_)),
      commandLine_(std::move(other.commandLine_)) {}

NamedProcess::~NamedProcess() {
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

}  // namespace tarnview::testsupport
