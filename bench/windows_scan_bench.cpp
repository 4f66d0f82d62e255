// Windows fast scan with 0 / 50 / 500 extra idle processes: the time and peak memory of
// `tarnview scan`, interleaved with its anchor `tarnview version` in the same run. Under Wine:
//   scripts/wine-run.sh build/windows/windows_scan_bench.exe build/windows/tarnview.exe
// The idle processes are copies of this program, in a job that ends them when the bench ends.
// clang-format off
#include <windows.h>
#include <psapi.h>  // needs windows.h first
// clang-format on

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 5;

struct Figure {
  double seconds;
  double peakMiB;
};

HANDLE killOnCloseJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

// Runs the command line, its output discarded, and waits for it.
Figure run(std::wstring line) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nul =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = nul;
  startup.hStdError = nul;
  PROCESS_INFORMATION info{};
  LARGE_INTEGER start, end, frequency;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &info)) {
    std::fprintf(stderr, "cannot start %ls: error %lu\n", line.c_str(), GetLastError());
    ExitProcess(1);
  }
  WaitForSingleObject(info.hProcess, INFINITE);
  QueryPerformanceCounter(&end);
  // The peak working set; Wine leaves the job's peak figures at 0.
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(info.hProcess, &counters, sizeof counters);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  CloseHandle(nul);
  return {static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart,
          counters.PeakWorkingSetSize / (1024.0 * 1024.0)};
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring(argv[1]) == L"idle") {
    Sleep(INFINITE);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: windows_scan_bench <tarnview.exe>\n");
    return 2;
  }
  const std::wstring agent = L"\"" + std::wstring(argv[1]) + L"\"";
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
  CloseHandle(idle);
  return 0;
}
