/*
 * Starts a child with posix_spawn in its own process group, with its output on a pipe, and then
 * watches it from the calling thread until it has ended and its output is closed or the grace time
 * is over. One poll call covers the pipe and a process descriptor; where the system gives no such
 * descriptor, waitpid is tried at short intervals instead. The parent must close its copy of the
 * write end before watching, or the output would never reach its end.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

#include "platform/linux/errno_error_linux.h"
#include "platform/linux/unique_fd_linux.h"
#include "platform/processes/child_process.h"

extern char** environ;

namespace tarnview::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Without a process descriptor to poll, the child's end is looked for this often.
constexpr std::chrono::milliseconds kReapInterval{20};

// Owns the two spawn structures, which need a matching destroy call after init; copying is ruled
// out because it would destroy them twice.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Null-device input and error output, the pipe as output, and a process group of its own
  // so that a kill also reaches the programs it started. No signal blocked and SIGPIPE at its
  // default, whatever this process set, so that the child ends as usual when its reader goes.
  void prepare(int outputFd) {
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copy made by dup2 does not carry close-on-exec, so standard output stays open in the
    // child while both original pipe descriptors close at exec.
    posix_spawn_file_actions_adddup2(&actions_, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    sigset_t none, pipeSignal;
    sigemptyset(&none);
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &pipeSignal);
    // Group 0 means a new group whose number is the child's pid, which is what kill(-pid_) relies
    // on.
    posix_spawnattr_setpgroup(&attributes_, 0);
    posix_spawnattr_setflags(
        &attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// Builds a null-terminated array that borrows the strings' memory: texts and first must stay alive
// and unchanged while it is in use. first, when given, goes in front, as argv[0].
std::vector<char*> pointersTo(const std::vector<std::string>& texts, const std::string* first) {
  std::vector<char*> pointers;
  if (first != nullptr) pointers.push_back(const_cast<char*>(first->c_str()));
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

base::Result<pid_t> spawn(const ChildCommand& command, int outputFd) {
  SpawnSetup setup;
  setup.prepare(outputFd);
  std::vector<char*> argv = pointersTo(command.arguments, &command.executable);
  std::vector<char*> envp;
  if (command.environment) envp = pointersTo(*command.environment, nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so failed is reported and not errno.
  const int failed =
      posix_spawn(&pid, command.executable.c_str(), setup.actions(), setup.attributes(),
                  argv.data(), command.environment ? envp.data() : environ);
  if (failed != 0) return base::fail(errnoError("start " + command.executable, failed));
  return pid;
}

// Watches one started child: forwards its output, kills it at the deadline, reaps it.
class ChildWatch {
 public:
  // If pidfd_open fails, pidFd_ holds -1, and waitForEvents falls back to the short interval.
  ChildWatch(pid_t pid, UniqueFd output, const OutputSink& sink)
      : pid_(pid),
        output_(std::move(output)),
        pidFd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))),
        sink_(sink) {}

  // Each round kills if the deadline has passed, tries to reap, and then sleeps until the next
  // event. After a kill it goes on until the child is reaped, so that no zombie is left.
  base::Result<ChildEnd> run(Clock::time_point deadline, std::chrono::milliseconds grace) {
    Clock::time_point graceEnd{};
    for (;;) {
      const Clock::time_point now = Clock::now();
      // While end_ is empty the child has not been reaped, so its pid cannot have been given to
      // another process.
      if (!end_ && !killed_ && now >= deadline) {
        // The group reaches what the child started; the child itself may have left it.
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        killed_ = true;
      }
      if (!end_) {
        end_ = reap();
        if (end_) graceEnd = now + grace;
      }
      // Stops once the child has ended and its output is closed, waiting for it has failed, or the
      // grace time is over. With a grace of 5 s and a grandchild holding the pipe, this comes 5 s
      // after the reap.
      if (end_ && (output_.get() < 0 || !*end_ || now >= graceEnd)) break;
      const Clock::time_point wakeAt = end_      ? graceEnd
                                       : killed_ ? Clock::time_point::max()
                                                 : deadline;
      waitForEvents(wakeAt - now);
    }
    return std::move(*end_);
  }

 private:
  // The child's end once it has ended; an error when it cannot be waited for.
  std::optional<base::Result<ChildEnd>> reap() {
    // WNOHANG keeps this from blocking: waitpid returns 0 while the child still runs.
    int status = 0;
    pid_t reaped;
    do {
      reaped = ::waitpid(pid_, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped < 0) return base::fail(errnoError("wait for child " + std::to_string(pid_), errno));
    if (reaped == 0) return std::nullopt;
    // The descriptor of an ended process stays readable and would make every later poll return at
    // once.
    pidFd_.reset();
    if (killed_) return ChildEnd{ChildEnd::Kind::KilledAtDeadline, SIGKILL};
    if (WIFSIGNALED(status)) return ChildEnd{ChildEnd::Kind::Signalled, WTERMSIG(status)};
    return ChildEnd{ChildEnd::Kind::Exited, WEXITSTATUS(status)};
  }

  void waitForEvents(Clock::duration wait) {
    if (!end_ && pidFd_.get() < 0) wait = std::min<Clock::duration>(wait, kReapInterval);
    // Rounded up, since 0.4 ms cut down to 0 would make the loop spin until the time is reached. A
    // time already past becomes 0.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(wait, Clock::duration{}));
    // poll skips negative descriptors, so a closed output or an absent process descriptor needs no
    // special case.
    pollfd fds[2] = {{output_.get(), POLLIN, 0}, {pidFd_.get(), POLLIN, 0}};
    const int timeout = static_cast<int>(std::min<long long>(ms.count(), INT_MAX));
    if (::poll(fds, 2, timeout) <= 0) return;
    // Any event counts, not just POLLIN: when the last writer has closed the pipe, poll may report
    // POLLHUP alone, and the read then finds the end.
    if (fds[0].revents != 0) readOutput();
  }

  void readOutput() {
    char buffer[64 * 1024];
    // One read a round, so that a child that prints without pause cannot hold off the deadline
    // check. The chunk points into this buffer and is valid during the sink call alone.
    const ssize_t n = ::read(output_.get(), buffer, sizeof buffer);
    if (n > 0) {
      sink_(std::string_view(buffer, static_cast<std::size_t>(n)));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      output_.reset();
    }
  }

  pid_t pid_;
  UniqueFd output_;
  UniqueFd pidFd_;
  const OutputSink& sink_;
  bool killed_ = false;
  // Empty while the child runs; then its end, or the error that kept it from being waited for.
  std::optional<base::Result<ChildEnd>> end_;
};

}  // namespace

base::Result<ChildEnd> runChild(const ChildCommand& command, Clock::time_point deadline,
                                std::chrono::milliseconds grace, const OutputSink& sink) {
  int fds[2];
  // Close-on-exec keeps these descriptors out of children started by other threads, which could
  // otherwise hold the pipe open.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return base::fail(errnoError("start " + command.executable + ": pipe", errno));
  }
  UniqueFd readEnd(fds[0]);
  UniqueFd writeEnd(fds[1]);
  const base::Result<pid_t> pid = spawn(command, writeEnd.get());
  if (!pid) return base::fail(pid.error());
  writeEnd.reset();
  return ChildWatch(*pid, std::move(readEnd), sink).run(deadline, grace);
}

}  // namespace tarnview::platform
