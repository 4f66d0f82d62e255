// Windows fast scan with 0 / 50 / 500 extra idle processes: the time and peak memory of
// `tarnview scan`, interleaved with its anchor `tarnview version` in the same run. Then the same
// scan beside two hostile fixtures, each against the scan without it, interleaved:
//   - 20,000 uninstall keys in the current user's hive (written here, deleted afterwards);
//   - a process whose loader list leads back into itself (looped_loader.exe, built beside this
//     bench by the tests): whether the scan ends; one that has not ended after 120 s is killed.
// Under Wine, in the build's own prefix (so the keys touch no one's registry but the build's):
//   scripts/wine-run.sh build/windows/windows_scan_bench.exe build/windows/tarnview.exe [hostile]
// With "hostile", only the fixtures run. The idle processes and the looped loader are in jobs that
// end them when the bench ends.
// clang-format off
#include <windows.h>
#include <psapi.h>  // needs windows.h first
// clang-format on

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kHostileRuns = 3;
constexpr DWORD kScanCapMs = 120 * 1000;

struct Figure {
  double seconds;
  double peakMiB;
  bool ended = true;  // false: stopped at the cap
};

HANDLE killOnCloseJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

// Runs the command line, its output discarded (standard error kept in `errFile` when one is
// given), and waits for it, at most `capMs`: past that it is killed.
Figure run(std::wstring line, const std::wstring& errFile = {}, DWORD capMs = INFINITE) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nul =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE err = errFile.empty() ? nul
                               : CreateFileW(errFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                             &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = nul;
  startup.hStdError = err;
  PROCESS_INFORMATION info{};
  LARGE_INTEGER start, end, frequency;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &info)) {
    std::fprintf(stderr, "cannot start %ls: error %lu\n", line.c_str(), GetLastError());
    ExitProcess(1);
  }
  const bool ended = WaitForSingleObject(info.hProcess, capMs) == WAIT_OBJECT_0;
  if (!ended) {
    TerminateProcess(info.hProcess, 1);
    WaitForSingleObject(info.hProcess, INFINITE);
  }
  QueryPerformanceCounter(&end);
  // The peak working set; Wine leaves the job's peak figures at 0.
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(info.hProcess, &counters, sizeof counters);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  CloseHandle(nul);
  if (err != nul) CloseHandle(err);
  return {static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart,
          counters.PeakWorkingSetSize / (1024.0 * 1024.0), ended};
}

// The median time and the largest peak.
Figure typical(std::vector<Figure> figures) {
  auto middle = figures.begin() + figures.size() / 2;
  std::nth_element(figures.begin(), middle, figures.end(),
                   [](const Figure& a, const Figure& b) { return a.seconds < b.seconds; });
  const double seconds = middle->seconds;
  // The largest peak: under Wine the figure of a process that has just ended is sometimes gone.
  double peak = 0;
  for (const Figure& figure : figures) peak = std::max(peak, figure.peakMiB);
  return {seconds, peak};
}

void startIdle(HANDLE job, int count) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  for (int i = 0; i < count; ++i) {
    std::wstring line = L"\"" + std::wstring(self) + L"\" idle";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &info)) {
      std::fprintf(stderr, "cannot start an idle process: error %lu\n", GetLastError());
      ExitProcess(1);
    }
    AssignProcessToJobObject(job, info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
}

// --- hostile fixtures -------------------------------------------------------------------------

struct Hostile {
  const char* name;
  std::function<bool()> start;    // sets the fixture up; false when it could not
  std::function<void()> stop;     // removes it
  const char* logLine = nullptr;  // the scan's lines on standard error that hold this are printed
};

std::wstring selfDirectory() {
  wchar_t self[MAX_PATH];
  const DWORD size = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, size);
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::string readFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string text;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  return text;
}

constexpr int kUninstallKeys = 20000;
const wchar_t* const kUninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

std::wstring uninstallKey(int i) {
  wchar_t name[64];
  swprintf(name, 64, L"\\hostile-bench-%05d", i);
  return kUninstall + std::wstring(name);
}

void deleteUninstallKeys() {
  for (int i = 0; i < kUninstallKeys; ++i) {
    RegDeleteTreeW(HKEY_CURRENT_USER, uninstallKey(i).c_str());
  }
}

bool writeUninstallKeys() {
  for (int i = 0; i < kUninstallKeys; ++i) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, uninstallKey(i).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
      std::fprintf(stderr, "cannot create uninstall key %d\n", i);
      deleteUninstallKeys();
      return false;
    }
    wchar_t name[64];
    const int length = swprintf(name, 64, L"Hostile Bench Application %05d", i);
    RegSetValueExW(key, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                   static_cast<DWORD>((length + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }
  return true;
}

// The looped loader of this run, in a job of its own that ends it if the bench ends first.
HANDLE gLoopedJob = nullptr;
HANDLE gLooped = nullptr;

// Starts looped_loader.exe and waits for its "looped": its loader list loops from then on.
bool startLoopedLoader() {
  const std::wstring program = selfDirectory() + L"looped_loader.exe";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) return false;
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  startup.hStdError = write;
  PROCESS_INFORMATION info{};
  std::wstring line = L"\"" + program + L"\"";
  const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &info);
  CloseHandle(write);
  if (!started) {
    std::fprintf(stderr, "cannot start %ls: error %lu\n", program.c_str(), GetLastError());
    CloseHandle(read);
    return false;
  }
  AssignProcessToJobObject(gLoopedJob, info.hProcess);
  ResumeThread(info.hThread);
  CloseHandle(info.hThread);
  gLooped = info.hProcess;
  std::string said;
  char c = 0;
  DWORD got = 0;
  while (ReadFile(read, &c, 1, &got, nullptr) && got == 1 && c != '\n') said += c;
  CloseHandle(read);
  if (said.rfind("looped", 0) != 0) {
    std::fprintf(stderr, "looped_loader.exe did not loop its list (it said \"%s\")\n",
                 said.c_str());
    return false;
  }
  return true;
}

void stopLoopedLoader() {
  if (gLooped == nullptr) return;
  TerminateProcess(gLooped, 1);
  WaitForSingleObject(gLooped, INFINITE);
  CloseHandle(gLooped);
  gLooped = nullptr;
}

struct Side {
  std::vector<Figure> figures;
  int ended = 0;
  std::string logLine;  // the last run's
};

std::string milliseconds(const Side& side) {
  if (side.figures.empty()) return "-";
  const Figure median = typical(side.figures);
  char text[32];
  std::snprintf(text, sizeof text, "%s%.0f",
                side.ended < static_cast<int>(side.figures.size()) ? ">" : "",
                median.seconds * 1000);
  return text;
}

void runHostile(const std::wstring& agent, const Hostile& row, std::vector<std::string>& notes) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring errFile = std::wstring(temp) + L"windows_scan_bench.err";
  auto once = [&](bool with, Side* side) {
    if (with && !row.start()) return false;
    const Figure figure = run(agent + L" scan", errFile, kScanCapMs);
    if (with) row.stop();
    if (side == nullptr) return true;
    side->figures.push_back(figure);
    side->ended += figure.ended;
    if (row.logLine != nullptr) {
      const std::string err = readFile(errFile);
      side->logLine.clear();
      for (std::size_t at = 0; at < err.size();) {
        std::size_t end = err.find('\n', at);
        if (end == std::string::npos) end = err.size();
        const std::string line = err.substr(at, end - at);
        if (line.find(row.logLine) != std::string::npos) side->logLine = line;
        at = end + 1;
      }
    }
    return true;
  };
  once(false, nullptr);  // warm-up
  Side without, with;
  int runs = 0;
  for (; runs < kHostileRuns; ++runs) {
    if (!once(false, &without) || !once(true, &with)) {
      std::printf("%-40s could not be run (see standard error)\n", row.name);
      return;
    }
    // A scan stopped at the cap is not run again: one such run says enough.
    if (!with.figures.back().ended) {
      ++runs;
      break;
    }
  }
  const Figure peakWithout = typical(without.figures);
  const Figure peakWith = typical(with.figures);
  std::printf("%-40s %12s %10s %10.1f %10.1f %5d %6d/%d %6d/%d\n", row.name,
              milliseconds(without).c_str(), milliseconds(with).c_str(), peakWithout.peakMiB,
              peakWith.peakMiB, runs, without.ended, runs, with.ended, runs);
  std::fflush(stdout);
  if (row.logLine != nullptr) {
    for (const auto& [label, side] : {std::pair{"without", &without}, std::pair{"with", &with}}) {
      notes.push_back(
          std::string(row.name) + ", " + label + ", last run: " +
          (side->logLine.empty() ? "no \"" + std::string(row.logLine) + "\" line" : side->logLine));
    }
  }
}

void runAllHostile(const std::wstring& agent) {
  gLoopedJob = killOnCloseJob();
  deleteUninstallKeys();  // what an earlier bench, stopped halfway, left behind
  std::printf(
      "\nhostile fixtures: %d runs each side, interleaved, after one warm-up; scan (ms): "
      "median\n(> when one was stopped at %lu s), peak: largest working set\n",
      kHostileRuns, kScanCapMs / 1000);
  std::printf("%-40s %12s %10s %10s %10s %5s %8s %8s\n", "fixture", "without ms", "with ms",
              "w/o MiB", "with MiB", "runs", "ended", "ended");
  std::printf("%-40s %12s %10s %10s %10s %5s %8s %8s\n", "", "", "", "", "", "", "w/o", "with");
  std::fflush(stdout);
  std::vector<std::string> notes;
  const Hostile rows[] = {
      {"20,000 uninstall keys in HKCU", writeUninstallKeys, deleteUninstallKeys,
       "installed applications cut at"},
      {"a process whose loader list loops", startLoopedLoader, stopLoopedLoader,
       "loaded libraries: the modules of"},
  };
  for (const Hostile& row : rows) runHostile(agent, row, notes);
  for (const std::string& note : notes) std::printf("%s\n", note.c_str());
  CloseHandle(gLoopedJob);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring(argv[1]) == L"idle") {
    Sleep(INFINITE);
    return 0;
  }
  const bool hostileOnly = argc == 3 && std::wstring(argv[2]) == L"hostile";
  if (argc != 2 && !hostileOnly) {
    std::fprintf(stderr, "usage: windows_scan_bench <tarnview.exe> [hostile]\n");
    return 2;
  }
  const std::wstring agent = L"\"" + std::wstring(argv[1]) + L"\"";
  if (hostileOnly) {
    runAllHostile(agent);
    return 0;
  }
  HANDLE idle = killOnCloseJob();
  std::printf("%-22s %12s %10s %14s\n", "extra idle processes", "scan (ms)", "peak MiB",
              "version (ms)");
  int started = 0;
  for (const int extra : {0, 50, 500}) {
    startIdle(idle, extra - started);
    started = extra;
    Sleep(1000);
    std::vector<Figure> scans, versions;
    for (int round = 0; round < kRounds; ++round) {
      scans.push_back(run(agent + L" scan"));
      versions.push_back(run(agent + L" version"));
    }
    const Figure scan = typical(scans);
    const Figure version = typical(versions);
    std::printf("%-22d %12.0f %10.1f %14.0f\n", extra, scan.seconds * 1000, scan.peakMiB,
                version.seconds * 1000);
  }
  CloseHandle(idle);  // ends the idle processes before the fixtures
  runAllHostile(agent);
  return 0;
}
