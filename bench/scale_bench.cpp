// Times a fast scan as the machine grows: for each size it starts N idle processes and M
// listening loopback sockets (a few answering HTTP, the rest closing each connection unread,
// as a service of another protocol does), runs `tarnview scan` several times and prints the
// median time and the peak memory:
//   scale_bench [path/to/tarnview]
// Everything it starts dies with it: children are killed on exit, on SIGINT/SIGTERM/SIGHUP, and
// by the kernel (PR_SET_PDEATHSIG) if the bench itself is killed.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 5;
constexpr int kHttpAnswering = 5;

struct Size {
  int processes;
  int listeners;
};
constexpr Size kSizes[] = {{100, 10}, {1000, 100}, {3000, 500}};

// The children alive now; read by the signal handler, so a plain array.
constexpr int kMaxChildren = 4000;
volatile pid_t gChildren[kMaxChildren];
volatile int gChildCount = 0;

void killChildren() {
  for (int i = 0; i < gChildCount; ++i) {
    if (gChildren[i] > 0) ::kill(gChildren[i], SIGKILL);
  }
  for (int i = 0; i < gChildCount; ++i) {
    if (gChildren[i] > 0) ::waitpid(gChildren[i], nullptr, 0);
    gChildren[i] = 0;
  }
  gChildCount = 0;
}

void onSignal(int) {
  killChildren();
  ::_exit(130);
}

// A child that dies with the bench. Returns its pid in the parent; in the child, runs `body`.
template <class Body>
pid_t startChild(Body body) {
  if (gChildCount == kMaxChildren) return -1;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(0);
    body();
    ::_exit(0);
  }
  if (pid > 0) {
    const int count = gChildCount;
    gChildren[count] = pid;
    gChildCount = count + 1;
  }
  return pid;
}

// An idle program of its own, as most processes on a machine are.
bool startIdleProcess() {
  return startChild(
             [] { ::execl("/bin/sleep", "sleep", "infinity", static_cast<char*>(nullptr)); }) > 0;
}

// A listening socket on 127.0.0.1 with a port of the system's choosing; -1 on failure.
int listenOnLoopback() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 64) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

constexpr char kHttpAnswer[] =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 31\r\n"
    "Connection: close\r\n\r\n{\"object\":\"list\",\"data\":[]    }";

// Serves the sockets until killed: the first few answer every request with a small JSON body,
// the others close each connection at once.
void serve(const std::vector<int>& sockets) {
  std::vector<pollfd> polled;
  for (const int fd : sockets) polled.push_back({fd, POLLIN, 0});
  for (;;) {
    if (::poll(polled.data(), polled.size(), -1) <= 0) continue;
    for (std::size_t i = 0; i < polled.size(); ++i) {
      if ((polled[i].revents & POLLIN) == 0) continue;
      const int connection = ::accept4(polled[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      if (i < kHttpAnswering) {
        char request[4096];
        if (::read(connection, request, sizeof request) > 0) {
          if (::write(connection, kHttpAnswer, sizeof kHttpAnswer - 1) < 0) {
            // The prober may have gone already.
          }
        }
      }
      ::close(connection);
    }
  }
}

bool startListeners(int count) {
  std::vector<int> sockets;
  for (int i = 0; i < count; ++i) {
    const int fd = listenOnLoopback();
    if (fd < 0) {
      std::perror("listen on loopback");
      return false;
    }
    sockets.push_back(fd);
  }
  const pid_t server = startChild([&] { serve(sockets); });
  for (const int fd : sockets) ::close(fd);
  return server > 0;
}

struct Sample {
  double seconds = -1;
  long peakKiB = 0;
};

Sample runScan(const std::string& exe) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string scan = "scan";
  char* argv[] = {const_cast<char*>(exe.c_str()), scan.data(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return {took.count(), usage.ru_maxrss};
}

int processesOnMachine() {
  int count = 0;
  if (FILE* ps = ::popen("ps -e --no-headers | wc -l", "r")) {
    if (std::fscanf(ps, "%d", &count) != 1) count = -1;
    ::pclose(ps);
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string exe = argc > 1 ? argv[1] : "build/linux-release/tarnview";
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, onSignal);
  struct rlimit files {};
  ::getrlimit(RLIMIT_NOFILE, &files);
  struct rlimit processes {};
  ::getrlimit(RLIMIT_NPROC, &processes);
  std::printf("limits: open files %llu, processes %llu; %d runs per size, median\n",
              static_cast<unsigned long long>(files.rlim_cur),
              static_cast<unsigned long long>(processes.rlim_cur), kRuns);
  std::printf("%8s %9s %14s %10s %12s %14s\n", "started", "listeners", "on machine", "median",
              "peak RSS", "ms / 1000 proc");
  int exitCode = 0;
  for (const Size& size : kSizes) {
    bool started = startListeners(size.listeners);
    for (int i = 0; started && i < size.processes; ++i) started = startIdleProcess();
    if (!started) {
      std::fprintf(stderr, "scale_bench: could not start %d processes and %d listeners\n",
                   size.processes, size.listeners);
      exitCode = 1;
      break;
    }
    ::usleep(300 * 1000);  // let the last children reach exec
    const int onMachine = processesOnMachine();
    std::vector<Sample> samples;
    runScan(exe);  // warm-up
    for (int run = 0; run < kRuns; ++run) samples.push_back(runScan(exe));
    if (std::any_of(samples.begin(), samples.end(),
                    [](const Sample& s) { return s.seconds < 0; })) {
      std::fprintf(stderr, "scale_bench: %s scan failed\n", exe.c_str());
      exitCode = 1;
      break;
    }
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
    long peak = 0;
    for (const Sample& s : samples) peak = std::max(peak, s.peakKiB);
    const double median = samples[kRuns / 2].seconds;
    std::printf("%8d %9d %14d %8.3f s %8.1f MiB %14.1f\n", size.processes, size.listeners,
                onMachine, median, peak / 1024.0, median * 1e6 / onMachine);
    std::fflush(stdout);
    killChildren();
  }
  killChildren();
  return exitCode;
}
