// Times the start of the agent and a fast scan of this machine against everyday tools, their
// runs interleaved in the same run, and prints each median with its ratio:
//   `tarnview version`  against  /bin/true (the cost of starting any dynamic program)
//   `tarnview scan`     against  `ps -eo pid,ppid,user,args` followed by `ss -ltnp`
//   scan_bench [path/to/tarnview]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 15;

struct Sample {
  double seconds = 0;
  long peakKiB = 0;
};

// One program run with its output thrown away; negative seconds when it could not start or
// failed.
Sample runProgram(std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {-1, 0};
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, 0};
  return {took.count(), usage.ru_maxrss};
}

// Several programs run one after the other, as one contender.
using Contender = std::vector<std::vector<std::string>>;

struct Figures {
  double median = 0;
  double min = 0;
  double max = 0;
  long peakKiB = 0;
};

// The contenders' runs interleaved, so that a burst of load on the shared machine falls on all
// of them alike; false when a program could not run.
bool measure(const std::vector<Contender>& contenders, std::vector<Figures>& figures) {
  std::vector<std::vector<double>> times(contenders.size());
  figures.assign(contenders.size(), Figures{});
  for (int run = 0; run <= kRuns; ++run) {
    for (std::size_t c = 0; c < contenders.size(); ++c) {
      double seconds = 0;
      for (const auto& program : contenders[c]) {
        const Sample s = runProgram(program);
        if (s.seconds < 0) {
          std::fprintf(stderr, "scan_bench: %s could not run or failed\n", program[0].c_str());
          return false;
        }
        seconds += s.seconds;
        figures[c].peakKiB = std::max(figures[c].peakKiB, s.peakKiB);
      }
      if (run > 0) times[c].push_back(seconds);  // the first round only warms the caches
    }
  }
  for (std::size_t c = 0; c < contenders.size(); ++c) {
    std::sort(times[c].begin(), times[c].end());
    figures[c].median = times[c][times[c].size() / 2];
    figures[c].min = times[c].front();
    figures[c].max = times[c].back();
  }
  return true;
}

void print(const char* name, const Figures& f) {
  std::printf("%-34s median %7.2f ms (min %7.2f, max %7.2f), peak RSS %5.1f MiB\n", name,
              f.median * 1e3, f.min * 1e3, f.max * 1e3, f.peakKiB / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string exe = argc > 1 ? argv[1] : "build/linux-release/tarnview";
  std::vector<Figures> f;
  if (!measure({{{exe, "version"}},
                {{"/bin/true"}},
                {{exe, "scan"}},
                {{"ps", "-eo", "pid,ppid,user,args"}, {"ss", "-ltnp"}}},
               f)) {
    return 1;
  }
  std::printf("%d interleaved runs of each, after one warm-up round\n", kRuns);
  print("tarnview version", f[0]);
  print("/bin/true", f[1]);
  print("tarnview scan (fast)", f[2]);
  print("ps -eo pid,ppid,user,args; ss -ltnp", f[3]);
  std::printf("ratio: version / true %.2f, scan / (ps + ss) %.2f\n", f[0].median / f[1].median,
              f[2].median / f[3].median);
  return 0;
}
