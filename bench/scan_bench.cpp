// Times `tarnview scan` (a fast scan of this machine) over several runs and prints the median
// wall time and the largest peak resident set size.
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

struct Sample {
  double seconds;
  long peakKiB;
};

// One scan with its output thrown away; negative seconds when it could not start.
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
  if (spawned != 0) return {-1, 0};
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return {took.count(), usage.ru_maxrss};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string exe = argc > 1 ? argv[1] : "build/linux-release/tarnview";
  constexpr int kRuns = 7;
  std::vector<Sample> samples;
  for (int i = 0; i < kRuns; ++i) {
    const Sample s = runScan(exe);
    if (s.seconds < 0) {
      std::fprintf(stderr, "scan_bench: cannot start %s\n", exe.c_str());
      return 1;
    }
    samples.push_back(s);
  }
  std::sort(samples.begin(), samples.end(),
            [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
  long peak = 0;
  for (const Sample& s : samples) peak = std::max(peak, s.peakKiB);
  std::printf(
      "fast scan of this machine, %d runs: median %.3f s (min %.3f, max %.3f), peak RSS %.1f MiB\n",
      kRuns, samples[kRuns / 2].seconds, samples.front().seconds, samples.back().seconds,
      peak / 1024.0);
  return 0;
}
