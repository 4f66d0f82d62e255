// The daemon's footprint. First the real loop in this process against tools/test_console.py,
// with real fast scans of this machine and the waits between cycles skipped: resident memory
// and open descriptors after 10, 100 and 1,000 cycles. Then a real `tarnview run` idling in
// its cadence wait: the CPU ticks it uses over 30 seconds.
//
// usage: daemon_bench [TARNVIEW_EXE]   (default: the tarnview beside the bench directory; run
// as root, since the idle run keeps its state in a private mount of /var/lib)
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "agent/daemon/daemon_loop.h"
#include "agent/logging_setup.h"
#include "config/config.h"
#include "config/token_handoff.h"
#include "platform/output/process_logger.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using namespace tarnview;

constexpr const char* kToken = "bench-token";
constexpr std::size_t kCycles = 1000;

// A child process killed when the object goes.
struct Child {
  pid_t pid = -1;
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// Starts the program with its standard output on a pipe; the pipe's read end.
int spawnWithOutput(const std::vector<std::string>& args, Child& child) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    child.pid = -1;
    close(fds[0]);
    return -1;
  }
  return fds[0];
}

std::string firstLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  close(fd);
  return line;
}

std::string startConsole(Child& console) {
  const std::string source = TARNVIEW_SOURCE_DIR;
  const int out = spawnWithOutput({"/usr/bin/python3", source + "/tools/test_console.py", "--quiet",
                                   "--exit-after", "7200", "--token", kToken},
                                  console);
  return out < 0 ? "" : firstLine(out);
}

long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

long openDescriptors() {
  long count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count - 1;  // the listing's own
}

// Real time for everything but the waits, which pass at once; stops after kCycles.
class SkippingClock : public agent::DaemonClock {
 public:
  TimePoint now() override { return std::chrono::steady_clock::now() + skipped_; }
  bool waitUnlessStopped(std::chrono::nanoseconds duration,
                         const base::OneShotEvent& stop) override {
    skipped_ += duration;
    ++cycles_;
    if (cycles_ == 10 || cycles_ == 100 || cycles_ == kCycles) {
      std::printf("after %4zu cycles: resident %6.2f MiB, open descriptors %ld\n", cycles_,
                  static_cast<double>(residentKiB()) / 1024.0, openDescriptors());
      std::fflush(stdout);
    }
    return cycles_ >= kCycles || stop.isSet();
  }

 private:
  std::chrono::nanoseconds skipped_{0};
  std::size_t cycles_ = 0;
};

void benchLoop(const std::string& serverURL, const std::string& stateDir) {
  config::Config cfg = config::Defaults();
  cfg.ServerURL = serverURL;
  cfg.EnrollmentToken = kToken;
  cfg.DisableFileScan = true;
  cfg.StateDir = stateDir;
  cfg.LogDir = stateDir + "/logs";
  cfg.Source = "defaults";

  SkippingClock clock;
  agent::DaemonEnvironment env = agent::machineDaemonEnvironment();
  agent::DaemonEnvironment bench{
      .log = env.log,
      .clock = clock,
      .scanner = env.scanner,
      .defaultStateDir = [stateDir] { return stateDir; },
      .stateDirUsable = env.stateDirUsable,
      .loadConfig =
          [cfg] {
            return config::LoadResult{cfg, std::nullopt};
          },
      .setupLogging = env.setupLogging,
      .connect = env.connect,
      .stashPolicyToken = [](const config::Config&) {},
      .clearEnrollmentToken = [] {},
      .packs = env.packs,
      .writeStatus = env.writeStatus,
  };
  base::OneShotEvent stop;
  const auto start = std::chrono::steady_clock::now();
  if (base::Status ran = agent::runDaemon(bench, stop); !ran) {
    std::printf("loop failed: %s\n", ran.error().text().c_str());
    return;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%zu cycles in %.1f s\n", kCycles, took.count());
}

long cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

// The agent's own state directory, /var/lib/tarnview, is the bench's scratch directory inside a
// private mount namespace.
void benchIdle(const std::string& exe, const std::string& serverURL, const std::string& scratch) {
  std::filesystem::create_directories(scratch + "/lib");
  setenv("TARNVIEW_SERVER_URL", serverURL.c_str(), 1);
  setenv("TARNVIEW_ENROLLMENT_TOKEN", kToken, 1);
  setenv("TARNVIEW_DISABLE_FILE_SCAN", "true", 1);
  Child agent;
  const int out = spawnWithOutput(
      {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
       "mount --bind \"$1\" /var/lib && exec \"$2\" run", "sh", scratch + "/lib", exe},
      agent);
  if (out < 0) {
    std::printf("idle run: cannot start %s\n", exe.c_str());
    return;
  }
  close(out);
  const std::string status = scratch + "/lib/tarnview/status.json";
  for (int i = 0; i < 1200 && !std::filesystem::exists(status); ++i)
    std::this_thread::sleep_for(100ms);
  if (!std::filesystem::exists(status)) {
    std::printf("idle run: no status.json after 120 s\n");
    return;
  }
  std::this_thread::sleep_for(1s);  // past the status write, into the cadence wait
  const long before = cpuTicks(agent.pid);
  std::this_thread::sleep_for(30s);
  const long after = cpuTicks(agent.pid);
  std::printf("idle `tarnview run` in its cadence wait: %ld CPU ticks over 30 s (%ld ticks/s)\n",
              after - before, sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string exe =
      argc > 1
          ? argv[1]
          : (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "tarnview")
                .string();
  Child console;
  const std::string url = startConsole(console);
  if (url.empty()) {
    std::printf("test console did not start\n");
    return 1;
  }
  const std::string scratch =
      (std::filesystem::temp_directory_path() / ("daemon_bench." + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(scratch + "/state");
  benchLoop(url, scratch + "/state");
  platform::processLogger().setOutput(platform::standardErrorOutput());
  benchIdle(exe, url, scratch);
  std::filesystem::remove_all(scratch);
  return 0;
}
