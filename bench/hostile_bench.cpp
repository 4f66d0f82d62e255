// Times a scan of this machine beside fixtures that any user could set up to make it slow or
// large, each against the same scan without the fixture, their runs interleaved in the same run:
//   1. 100 idle processes named python3, each with about 1.5 MB of command line (1,500
//      arguments: the kernel takes at most 128 KiB in one argument);
//   2. 8 processes, each mapping one file 20,000 times under a path of about 3.8 KB;
//   3. (full scan) a home holding 2,000 symbolic links to one directory of 2,000 directories;
//   4. 40 processes named python3 with 60,000 mappings each, then one process named python
//      that loads a libllama.so: whether the scan still names it, beside the same holder alone;
//   5. a container client at /usr/bin/docker that prints 80,000 distinct images, then an LLM one:
//      whether the scan still names that one.
// It prints the median time and the largest peak memory (ru_maxrss of the reaped scan) of each.
//   hostile_bench [path/to/tarnview]
// Run as root: the home of row 3 and the client of row 5 are seen by the scan alone, in a mount
// namespace of its own where a directory of the bench's lies over /home, or a read-only overlay
// of a directory of the bench's on /usr/bin over /usr/bin, so the machine's own are never written.
// Everything it starts dies with it: children are killed on exit, on SIGINT/SIGTERM/SIGHUP, and
// by the kernel (PR_SET_PDEATHSIG) if the bench itself is killed; its files go with it.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#ifndef HOSTILE_FIXTURE
#error "HOSTILE_FIXTURE: the path of hostile_fixture, set by bench/CMakeLists.txt"
#endif
#ifndef HOSTILE_LIBRARY
#error "HOSTILE_LIBRARY: the path of the libllama.so built from hostile_library.cpp"
#endif

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;
// A fixture whose first scan takes longer than this gets one run; any scan is stopped at the cap.
constexpr std::chrono::seconds kSlowScan{120};
constexpr std::chrono::seconds kScanCap{600};

// The children alive now and the scan running; read by the signal handler, so plain arrays.
constexpr int kMaxChildren = 200;
volatile pid_t gChildren[kMaxChildren];
volatile int gChildCount = 0;
volatile pid_t gScan = 0;
char gWorkDir[64];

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

// rm, not a walk of our own: it is safe to start from a signal handler, and never follows links.
void removeWorkDir() {
  if (gWorkDir[0] == '\0') return;
  const pid_t rm = ::fork();
  if (rm == 0) {
    ::execl("/bin/rm", "rm", "-rf", "--one-file-system", gWorkDir, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (rm > 0) ::waitpid(rm, nullptr, 0);
}

void onSignal(int) {
  if (gScan > 0) ::kill(gScan, SIGKILL);
  killChildren();
  removeWorkDir();
  ::_exit(130);
}

// A child that dies with the bench; in the child, `body` runs and must not return.
template <class Body>
pid_t forkChild(Body body) {
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(0);
    body();
    ::_exit(127);
  }
  return pid;
}

struct Started {
  pid_t pid = -1;
  int out = -1;  // the read end of the child's standard output
};

// Starts `program` with `args` (argv[0] included) and an empty environment; its standard output
// is a pipe to the bench, on which it says when it is ready.
Started startFixture(const std::string& program, const std::vector<std::string>& args) {
  if (gChildCount == kMaxChildren) return {};
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  char* envp[] = {nullptr};
  const pid_t pid = forkChild([&] {
    ::dup2(pipe[1], 1);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::execve(program.c_str(), argv.data(), envp);
    std::perror(program.c_str());
  });
  ::close(pipe[1]);
  if (pid < 0) {
    ::close(pipe[0]);
    return {};
  }
  const int count = gChildCount;
  gChildren[count] = pid;
  gChildCount = count + 1;
  return {pid, pipe[0]};
}

// The child's first line ("ready ..."); empty when it ended without one.
std::string readyLine(Started& child) {
  std::string line;
  char c = 0;
  while (::read(child.out, &c, 1) == 1 && c != '\n') line += c;
  ::close(child.out);
  child.out = -1;
  return line.starts_with("ready") ? line : std::string();
}

struct Sample {
  double seconds = -1;  // negative: the scan failed
  long peakKiB = 0;
  bool capped = false;
  std::string out;  // standard output and error, kept when asked for
  std::string err;
};

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where the scan runs: with a directory set, in a mount namespace of its own in which `home` lies
// over /home, or `usrBin` is laid on /usr/bin (a read-only overlay: the files of both show, those
// of `usrBin` first).
struct Mounts {
  std::string home;
  std::string usrBin;
};

// One scan, its output in files of the work directory.
Sample runScan(const std::string& exe, bool full, const Mounts& mounts, bool keepOutput) {
  const std::string outPath = std::string(gWorkDir) + "/scan.out";
  const std::string errPath = std::string(gWorkDir) + "/scan.err";
  std::vector<std::string> args = {exe, "scan"};
  if (full) args.push_back("--full");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string layers = "lowerdir=" + mounts.usrBin + ":/usr/bin";
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = forkChild([&] {
    if (!mounts.home.empty() || !mounts.usrBin.empty()) {
      // Private first, so that nothing mounted below reaches the machine's own namespace.
      if (::unshare(CLONE_NEWNS) != 0 ||
          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::perror("hostile_bench: a mount namespace for the scan");
        ::_exit(126);
      }
      if (!mounts.home.empty() &&
          ::mount(mounts.home.c_str(), "/home", nullptr, MS_BIND, nullptr) != 0) {
        std::perror("hostile_bench: /home for the scan");
        ::_exit(126);
      }
      if (!mounts.usrBin.empty() &&
          ::mount("overlay", "/usr/bin", "overlay", MS_RDONLY, layers.c_str()) != 0) {
        std::perror("hostile_bench: /usr/bin for the scan");
        ::_exit(126);
      }
    }
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || null < 0) ::_exit(126);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(exe.c_str(), argv.data());
  });
  if (pid < 0) return {};
  gScan = pid;
  Sample sample;
  // Called directly: glibc 2.36 declares pidfd_open without C linkage for C++.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  pollfd ended{pidfd, POLLIN, 0};
  if (pidfd >= 0 &&
      ::poll(&ended, 1, static_cast<int>(std::chrono::milliseconds(kScanCap).count())) == 0) {
    ::kill(pid, SIGKILL);
    sample.capped = true;
  }
  if (pidfd >= 0) ::close(pidfd);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  gScan = 0;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  sample.peakKiB = usage.ru_maxrss;
  if (sample.capped || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    sample.seconds = took.count();
  } else {
    std::string err = readWhole(errPath);
    std::fprintf(stderr, "hostile_bench: the scan failed (status %d): %s\n", status,
                 err.substr(err.size() > 2000 ? err.size() - 2000 : 0).c_str());
  }
  if (keepOutput) {
    sample.out = readWhole(outPath);
    sample.err = readWhole(errPath);
  }
  return sample;
}

// --- the fixtures ----------------------------------------------------------------------------

struct Fixture {
  std::string name;
  bool full = false;
  // Starts what one run needs, with or without the fixture; false when it could not.
  std::function<bool(bool with)> start;
  // Rows 3 and 5: what the scan sees without and with the fixture.
  Mounts without;
  Mounts with;
  // Row 4: what the scan's output says about the holder.
  bool lookForHolder = false;
  // The scan's lines on standard error that hold this text are printed below the table.
  std::string logLine;
  // Row 5: how many times the scan's output holds this text is printed below the table.
  std::string countInOutput;
};

std::string gWork;                // the work directory, as a string
std::vector<std::string> gNotes;  // printed below the table
pid_t gHolder = 0;                // row 4: the process holding libllama.so in this run

bool copyExecutable(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::create_directories(fs::path(to).parent_path(), error);
  if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, error)) {
    std::fprintf(stderr, "hostile_bench: copy %s to %s: %s\n", from.c_str(), to.c_str(),
                 error.message().c_str());
    return false;
  }
  ::chmod(to.c_str(), 0755);
  return true;
}

bool writePage(const std::string& path) {
  const std::string page(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)), 'p');
  std::ofstream out(path, std::ios::binary);
  out << page;
  return static_cast<bool>(out);
}

// Starts `count` copies of one command and waits until each says it is ready; the ready lines.
bool startAll(int count, const std::string& program, const std::vector<std::string>& args,
              std::vector<std::string>* lines = nullptr) {
  std::vector<Started> started;
  for (int i = 0; i < count; ++i) {
    started.push_back(startFixture(program, args));
    if (started.back().pid < 0) break;
  }
  bool ready = static_cast<int>(started.size()) == count;
  for (Started& child : started) {
    if (child.pid < 0) continue;
    const std::string line = readyLine(child);
    if (line.empty()) ready = false;
    if (lines) lines->push_back(line);
  }
  if (!ready) std::fprintf(stderr, "hostile_bench: %s did not get ready\n", program.c_str());
  return ready;
}

Fixture longCommandLines() {
  const std::string program = gWork + "/row1/python3";
  if (!copyExecutable(HOSTILE_FIXTURE, program)) return {};
  std::vector<std::string> args = {program, "idle"};
  for (int i = 0; i < 1500; ++i) args.push_back(std::string(999, 'a' + i % 26));
  std::size_t bytes = 0;
  for (const std::string& arg : args) bytes += arg.size() + 1;
  Fixture fixture;
  fixture.name = "100 python3, " + std::to_string(bytes / 1000) + " kB command line each";
  fixture.start = [program, args](bool with) { return !with || startAll(100, program, args); };
  return fixture;
}

Fixture manyMappingsLongPath() {
  // Nested directories of 240-byte names, then a file name that brings the path to 3,800 bytes.
  std::string path = gWork + "/row2";
  ::mkdir(path.c_str(), 0755);
  while (path.size() + 241 + 40 < 3800) {
    path += "/" + std::string(240, 'd');
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
      std::fprintf(stderr, "hostile_bench: mkdir: %s\n", std::strerror(errno));
      return {};
    }
  }
  path += "/" + std::string(3800 - path.size() - 1, 'm');
  if (!writePage(path)) return {};
  Fixture fixture;
  fixture.name = "8 processes, 20,000 maps of a " + std::to_string(path.size()) + "-byte path";
  fixture.start = [path, name = fixture.name](bool with) {
    if (!with) return true;
    std::vector<std::string> lines;
    if (!startAll(8, HOSTILE_FIXTURE, {"hostile_fixture", "map", path, "20000"}, &lines)) {
      return false;
    }
    long fewest = -1;
    for (const std::string& line : lines) {
      const long count = std::atol(line.c_str() + 5);
      if (fewest < 0 || count < fewest) fewest = count;
    }
    const std::string note =
        name + ": fewest lines in one fixture's /proc/<pid>/maps: " + std::to_string(fewest);
    if (std::find(gNotes.begin(), gNotes.end(), note) == gNotes.end()) gNotes.push_back(note);
    return fewest >= 20000;
  };
  return fixture;
}

Fixture linkFarmHome() {
  const std::string target = gWork + "/row3/shared";
  const std::string without = gWork + "/row3/homes-without";
  const std::string with = gWork + "/row3/homes-with";
  std::error_code error;
  fs::create_directories(without + "/hostilebench-user", error);
  fs::create_directories(with + "/hostilebench-user", error);
  for (int i = 0; i < 2000 && !error; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/dir-%04d", i);
    fs::create_directories(target + name, error);
    std::snprintf(name, sizeof name, "/link-%04d", i);
    if (!error) fs::create_directory_symlink(target, with + "/hostilebench-user" + name, error);
  }
  if (error) {
    std::fprintf(stderr, "hostile_bench: link farm: %s\n", error.message().c_str());
    return {};
  }
  Fixture fixture;
  fixture.name = "home: 2,000 links to a dir of 2,000 dirs";
  fixture.full = true;
  fixture.start = [](bool) { return true; };
  fixture.without.home = without;
  fixture.with.home = with;
  fixture.logLine = "file scan:";
  return fixture;
}

Fixture heavyPythonsThenHolder(long mapsPerProcess) {
  const std::string heavy = gWork + "/row4/python3";
  const std::string holder = gWork + "/row4/python";
  const std::string page = gWork + "/row4/weights.bin";
  if (!copyExecutable(HOSTILE_FIXTURE, heavy) || !copyExecutable(HOSTILE_FIXTURE, holder) ||
      !writePage(page)) {
    return {};
  }
  Fixture fixture;
  fixture.name =
      "40 python3 x " + std::to_string(mapsPerProcess / 1000) + ",000 maps, then libllama";
  fixture.lookForHolder = true;
  fixture.logLine = "loaded libraries: looked into";
  fixture.start = [=, name = fixture.name](bool with) {
    std::vector<std::string> lines;
    if (with &&
        !startAll(40, heavy, {heavy, "map", page, std::to_string(mapsPerProcess)}, &lines)) {
      return false;
    }
    pid_t last = 0;
    for (int i = 0; i < gChildCount; ++i) last = std::max(last, static_cast<pid_t>(gChildren[i]));
    Started started = startFixture(holder, {holder, "hold", HOSTILE_LIBRARY});
    if (started.pid < 0 || readyLine(started).empty()) return false;
    gHolder = started.pid;
    if (started.pid < last) gNotes.push_back(name + ": the holder's pid wrapped below the others'");
    return true;
  };
  return fixture;
}

// The client runs only from fixed system paths, so it lies on /usr/bin for the scan alone; without
// it, the scan sees the same overlay with nothing of the bench's in it. After the 80,000 lines
// comes one image that the built-in pack reports: whether the scan names it shows whether it
// read the client's output to the end.
Fixture containerClientImages() {
  const std::string without = gWork + "/row5/usr-bin-without";
  const std::string with = gWork + "/row5/usr-bin-with";
  std::error_code error;
  fs::create_directories(without, error);
  fs::create_directories(with, error);
  for (const char* client : {"/usr/bin/docker", "/usr/bin/podman"}) {
    if (fs::exists(client)) {
      // The machine's own client would answer in the scan without; the row would compare two
      // clients, not one against none.
      std::fprintf(stderr, "hostile_bench: %s exists on this machine\n", client);
      return {};
    }
  }
  const std::string client = with + "/docker";
  std::ofstream script(client);
  script
      << "#!/bin/sh\n"
         "case \"$1\" in\n"
         "  images) /usr/bin/seq -f 'user/image-%.0f:latest' 1 80000; echo ollama/ollama:0.5.7 ;;\n"
         "  ps) printf 'user/image-1:latest\\nuser/image-2:latest\\nuser/image-3:latest\\n' ;;\n"
         "esac\n";
  script.close();
  if (error || !script || ::chmod(client.c_str(), 0755) != 0) {
    std::fprintf(stderr, "hostile_bench: the container client: %s\n", error.message().c_str());
    return {};
  }
  Fixture fixture;
  fixture.name = "docker: 80,000 distinct images, then ollama";
  fixture.start = [](bool) { return true; };
  fixture.without.usrBin = without;
  fixture.with.usrBin = with;
  fixture.countInOutput = "ollama/ollama:0.5.7";
  return fixture;
}

// --- the table -------------------------------------------------------------------------------

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one;
}

long readLong(const char* path) {
  std::ifstream in(path);
  long value = -1;
  in >> value;
  return value;
}

struct Side {
  std::vector<double> seconds;
  long peakKiB = 0;
  int capped = 0;
  int failed = 0;
  int holderNamed = 0;
  std::vector<std::string> logLines;
  long counted = 0;  // in the last run

  void add(const Sample& sample, const Fixture& fixture) {
    if (sample.seconds < 0) {
      ++failed;
      return;
    }
    seconds.push_back(sample.seconds);
    peakKiB = std::max(peakKiB, sample.peakKiB);
    capped += sample.capped;
    if (fixture.lookForHolder) {
      const std::string evidence = "pid " + std::to_string(gHolder) + " python loaded ";
      holderNamed += sample.out.find(evidence) != std::string::npos;
    }
    if (!fixture.countInOutput.empty()) {
      counted = 0;
      for (std::size_t at = sample.out.find(fixture.countInOutput); at != std::string::npos;
           at = sample.out.find(fixture.countInOutput, at + 1)) {
        ++counted;
      }
    }
    if (fixture.logLine.empty()) return;
    std::istringstream err(sample.err);
    for (std::string line; std::getline(err, line);) {
      if (line.find(fixture.logLine) != std::string::npos) logLines.push_back(line);
    }
  }

  std::string time() const {
    if (seconds.empty()) return "failed";
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    char text[32];
    std::snprintf(text, sizeof text, "%s%.3f", capped ? ">" : "", sorted[sorted.size() / 2]);
    return text;
  }

  std::string peak() const {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", peakKiB / 1024.0);
    return seconds.empty() ? "-" : text;
  }
};

void printHeader() {
  std::printf("%-46s %-5s %5s %10s %10s %9s %9s %8s %s\n", "fixture", "scan", "load", "without s",
              "with s", "w/o MiB", "with MiB", "runs", "libllama holder named (w/o, with)");
}

bool runFixture(const std::string& exe, const Fixture& fixture) {
  const std::string load = loadAverage();
  auto once = [&](bool with, Side* side) {
    if (!fixture.start(with)) {
      killChildren();
      return false;
    }
    const Sample sample = runScan(
        exe, fixture.full, with ? fixture.with : fixture.without,
        fixture.lookForHolder || !fixture.logLine.empty() || !fixture.countInOutput.empty());
    killChildren();
    if (side) side->add(sample, fixture);
    return sample.seconds >= 0;
  };
  if (!once(false, nullptr)) return false;  // warm-up
  Side without, with;
  int runs = 0;
  for (; runs < kRuns; ++runs) {
    if (!once(false, &without) || !once(true, &with)) return false;
    if (runs == 0 && with.seconds.back() > kSlowScan.count()) {
      ++runs;
      break;
    }
  }
  std::string holder;
  if (fixture.lookForHolder) {
    holder = std::to_string(without.holderNamed) + "/" + std::to_string(runs) + ", " +
             std::to_string(with.holderNamed) + "/" + std::to_string(runs);
  }
  if (!fixture.logLine.empty()) {
    for (const auto& [label, side] : {std::pair{"without", &without}, std::pair{"with", &with}}) {
      gNotes.push_back(
          fixture.name + ", " + label + ", last run: " +
          (side->logLines.empty() ? "no \"" + fixture.logLine + "\" line" : side->logLines.back()));
    }
  }
  if (!fixture.countInOutput.empty()) {
    gNotes.push_back(fixture.name + ", last run: \"" + fixture.countInOutput + "\" in the output " +
                     std::to_string(without.counted) + " times without, " +
                     std::to_string(with.counted) + " times with");
  }
  std::printf("%-46s %-5s %5s %10s %10s %9s %9s %8d %s\n", fixture.name.c_str(),
              fixture.full ? "full" : "fast", load.c_str(), without.time().c_str(),
              with.time().c_str(), without.peak().c_str(), with.peak().c_str(), runs,
              holder.c_str());
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string exe = fs::absolute(argc > 1 ? argv[1] : "build/linux-release/tarnview");
  if (::geteuid() != 0) {
    std::fprintf(stderr,
                 "hostile_bench: run as root (rows 3 and 5 mount over /home and /usr/bin)\n");
    return 2;
  }
  std::strcpy(gWorkDir, "/tmp/hostile_bench.XXXXXX");
  if (::mkdtemp(gWorkDir) == nullptr) {
    std::perror("hostile_bench: mkdtemp");
    return 1;
  }
  gWork = gWorkDir;
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, onSignal);

  const long maxMaps = readLong("/proc/sys/vm/max_map_count");
  // Row 4 wants 60,000 mappings a process; the process itself needs a few dozen besides.
  const long mapsPerProcess = std::min(60000L, maxMaps - 200);
  std::printf(
      "hostile_bench: %s\n%ld cores, vm.max_map_count %ld; %d runs each side, "
      "interleaved, after one warm-up;\ntime: median (> when stopped at %lld s), "
      "peak: largest ru_maxrss of the scan; load: 1-minute average as the row starts\n",
      exe.c_str(), ::sysconf(_SC_NPROCESSORS_ONLN), maxMaps, kRuns,
      static_cast<long long>(kScanCap.count()));
  printHeader();
  std::fflush(stdout);

  const std::vector<std::function<Fixture()>> fixtures = {
      longCommandLines, manyMappingsLongPath, linkFarmHome,
      [mapsPerProcess] { return heavyPythonsThenHolder(mapsPerProcess); }, containerClientImages};
  int exitCode = 0;
  for (const auto& make : fixtures) {
    const Fixture fixture = make();
    if (!fixture.start || !runFixture(exe, fixture)) {
      std::printf("%-46s could not be run (see standard error)\n",
                  fixture.name.empty() ? "(fixture)" : fixture.name.c_str());
      exitCode = 1;
    }
    killChildren();
  }
  for (const std::string& note : gNotes) std::printf("%s\n", note.c_str());
  killChildren();
  removeWorkDir();
  return exitCode;
}
