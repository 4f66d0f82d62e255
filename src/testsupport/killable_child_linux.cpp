/*
 * Starts a child process with its standard output on a pipe, collects what it writes, and ends it
 * with SIGKILL. The pid and the pipe's read end pass from start to the object; readUntil appends
 * arriving bytes to output_, and kill reaps the child before draining the rest. A reset read end
 * marks the end of output, after which readUntil can succeed only on text already collected.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/errno_error_linux.h"
#include "platform/linux/unique_fd_linux.h"
#include "testsupport/killable_child.h"

extern char** environ;

namespace tarnview::testsupport {

struct KillableChild::Native {
  pid_t pid = -1;
  platform::UniqueFd output;
  // Set once the child is reaped; its pid may then be reused, so kill must not signal it again.
  bool ended = false;
};

namespace {

// Nothing but the child holds the pipe's write end, so it ends as soon as the child is gone.
constexpr std::chrono::seconds kDrainLimit{5};

// Appends what the pipe holds; false at its end.
bool readSome(int fd, std::string& output) {
  char buffer[4096];
  ssize_t n;
  do {
    n = ::read(fd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  output.append(buffer, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

base::Result<KillableChild> KillableChild::start(const std::string& executable,
                                                 const std::vector<std::string>& arguments) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return base::fail(platform::errnoError("pipe", errno));
  platform::UniqueFd readEnd(fds[0]);
  // Closed when start returns, leaving the child's copy as the last one; while the parent held it,
  // the pipe would never report its end.
  platform::UniqueFd writeEnd(fds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The duplicate on descriptor 1 survives exec, while both original pipe ends close there through
  // O_CLOEXEC.
  posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv{const_cast<char*>(executable.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  auto native = std::make_unique<Native>();
  // posix_spawn returns the error number instead of setting errno.
  const int failed =
      posix_spawn(&native->pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return base::fail(platform::errnoError("start " + executable, failed));
  native->output = std::move(readEnd);
  return KillableChild(std::move(native));
}

KillableChild::KillableChild(std::unique_ptr<Native> native) : native_(std::move(native)) {}
KillableChild::KillableChild(KillableChild&& other) noexcept = default;
KillableChild::~KillableChild() {
  if (native_) kill();
}

bool KillableChild::readUntil(const std::function<bool(const std::string&)>& enough,
                              Clock::time_point deadline) {
  while (!enough(output_)) {
    // Rounding up turns 0.3 ms left into a 1 ms poll; rounding down would give up before the
    // deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !native_->output.valid()) return false;
    pollfd fd{native_->output.get(), POLLIN, 0};
    // A timeout or an interrupting signal goes back to the deadline check.
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    if (!readSome(native_->output.get(), output_)) native_->output.reset();
  }
  return true;
}

bool KillableChild::kill() {
  if (native_->ended) return false;
  const bool running = ::kill(native_->pid, SIGKILL) == 0;
  int status = 0;
  while (::waitpid(native_->pid, &status, 0) < 0 && errno == EINTR) {
  }
  native_->ended = true;
  // The condition never holds, so this reads to the pipe's end or the limit; bytes written before
  // the kill are still in the pipe.
  readUntil([](const std::string&) { return false; }, Clock::now() + kDrainLimit);
  native_->output.reset();
  // Signalling a child that has exited but is not yet reaped also succeeds, so the wait status
  // decides whether SIGKILL ended it.
  return running && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::int64_t KillableChild::pid() const { return native_->pid; }

}  // namespace tarnview::testsupport
