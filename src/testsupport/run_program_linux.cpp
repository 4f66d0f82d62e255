/*
 * Starts a program with posix_spawn, collects what it writes to standard output and standard error
 * through two pipes, and reports its exit code. The order matters: spawn, close the parent's write
 * ends, drain both pipes to their end, then reap the child. A pipe or spawn error, or an end by
 * signal, comes back as a failed Result instead of a ProgramRun.
 */
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "testsupport/run_program.h"

extern char** environ;

namespace tarnview::testsupport {
namespace {

class Pipe {
 public:
  // Close-on-exec keeps the four pipe descriptors out of the spawned program, which gets just the
  // copies that dup2 makes, as dup2 clears that flag.
  Pipe() { ok_ = ::pipe2(fds_, O_CLOEXEC) == 0; }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  bool ok() const { return ok_; }
  int read() const { return fds_[0]; }
  int write() const { return fds_[1]; }
  void closeRead() { closeFd(fds_[0]); }
  void closeWrite() { closeFd(fds_[1]); }

 private:
  static void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    // With -1 stored, a second close does nothing, so the destructor may follow an explicit
    // closeWrite().
    fd = -1;
  }
  int fds_[2] = {-1, -1};
  bool ok_ = false;
};

// Reads both pipes until both reach end of file, so neither child stream can fill up and block.
void drain(Pipe& out, Pipe& err, ProgramRun& run) {
  std::array<pollfd, 2> fds{pollfd{out.read(), POLLIN, 0}, pollfd{err.read(), POLLIN, 0}};
  std::array<std::string*, 2> sinks{&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips negative descriptors, so a finished stream drops out while the other is still
        // read; the Pipe keeps the real descriptor and closes it.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

base::Result<ProgramRun> runProgram(const std::string& path, const std::vector<std::string>& args) {
  Pipe out, err;
  if (!out.ok() || !err.ok()) return base::fail("pipe: " + std::string(std::strerror(errno)));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Nothing to read: a program that asks (such as the setup for a token) must not wait on the
  // test's own input.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write(), STDERR_FILENO);

  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return base::fail("spawn " + path + ": " + std::strerror(spawned));
  // While the parent holds a write end, its pipe never reaches end of file and drain would wait
  // forever.
  out.closeWrite();
  err.closeWrite();

  ProgramRun run{-1, "", ""};
  drain(out, err, run);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return base::fail("wait for " + path + ": " + std::strerror(errno));
  }
  // A program killed by a signal has no exit code to report.
  if (!WIFEXITED(status)) return base::fail(path + " did not exit normally");
  run.exitCode = WEXITSTATUS(status);
  return run;
}

}  // namespace tarnview::testsupport
