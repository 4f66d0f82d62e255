#include "agent/install/service_host.h"

// clang-format off
#include <windows.h>
#include <winternl.h>
// clang-format on

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/daemon/daemon_loop.h"
#include "agent/install/service_control_handler.h"
#include "agent/install/service_name.h"
#include "base/text/human_size.h"
#include "platform/output/process_logger.h"
#include "platform/processes/memory_limit_job_windows.h"
#include "platform/windows/wine_windows.h"

namespace tarnview::agent {
namespace {

std::optional<DWORD> parentProcessId() {
  using QueryInformationProcess = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<QueryInformationProcess>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION info{};
  if (query == nullptr ||
      query(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof info, nullptr) != 0) {
    return std::nullopt;
  }
  return static_cast<DWORD>(info.InheritedFromUniqueProcessId);
}

struct ProcessSummary {
  std::wstring imageName;
  ULONG sessionId = 0;
};

// The process's entry in the system's process list.
std::optional<ProcessSummary> findProcess(DWORD processId) {
  using QuerySystemInformation = LONG(WINAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) return std::nullopt;
  constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
  std::vector<std::byte> list(1 << 20);
  for (ULONG needed = 0;; list.resize(needed + 64 * 1024)) {
    const LONG status =
        query(SystemProcessInformation, list.data(), static_cast<ULONG>(list.size()), &needed);
    if (status == 0) break;
    if (status != kInfoLengthMismatch) return std::nullopt;
  }
  for (std::size_t offset = 0;;) {
    const auto* entry = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(list.data() + offset);
    if (reinterpret_cast<ULONG_PTR>(entry->UniqueProcessId) == processId) {
      const std::wstring_view image(entry->ImageName.Buffer == nullptr ? L"" : entry->ImageName.Buffer,
                                    entry->ImageName.Buffer == nullptr ? 0 : entry->ImageName.Length / 2);
      return ProcessSummary{std::wstring(image), entry->SessionId};
    }
    if (entry->NextEntryOffset == 0) return std::nullopt;
    offset += entry->NextEntryOffset;
  }
}

// The service control manager is services.exe in session 0; anything else, or a question that
// cannot be answered, means a console start. Wine has no session 0: it puts every process,
// services.exe included, in session 1.
bool startedByServiceManager() {
  const std::optional<DWORD> parent = parentProcessId();
  if (!parent) return false;
  const std::optional<ProcessSummary> process = findProcess(*parent);
  return process && _wcsicmp(process->imageName.c_str(), L"services.exe") == 0 &&
         (process->sessionId == 0 || platform::runningUnderWine());
}

// The most memory the service's process may commit. A scan, fast or full, peaks at about 25 MiB
// (measured under Wine, with 500 processes as with none): its readers keep to limits of their
// own, so the figure hardly grows with the machine. Twenty times that is reached only by a
// runaway, which it ends long before the machine runs short. The tools the agent starts are
// outside this limit (see MemoryLimitJob).
constexpr std::size_t kServiceMemoryLimit = std::size_t{512} << 20;

std::string sizeText(std::size_t bytes) {
  return base::HumanSize(static_cast<std::int64_t>(bytes));
}

// Control requests arrive on the dispatcher's thread and wait here for the handler, which runs
// on the service's own thread; status reports go straight to the manager.
class ManagerChannel : public ServiceChannel {
 public:
  void attach(SERVICE_STATUS_HANDLE handle) { handle_ = handle; }

  void push(DWORD control) {
    {
      const std::lock_guard lock(mutex_);
      requests_.push_back({control, current_});
    }
    arrived_.notify_one();
  }

  std::optional<ServiceControlRequest> nextRequest() override {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [this] { return !requests_.empty(); });
    ServiceControlRequest next = requests_.front();
    requests_.pop_front();
    return next;
  }

  void report(const ServiceStatusReport& status) override {
    {
      const std::lock_guard lock(mutex_);
      current_ = status;
    }
    send(status.State, status.ControlsAccepted, NO_ERROR, 0);
  }

  void reportStopped(const ServiceExit& exit) {
    send(SERVICE_STOPPED, 0, exit.ServiceSpecific ? ERROR_SERVICE_SPECIFIC_ERROR : exit.Code,
         exit.ServiceSpecific ? exit.Code : 0);
  }

 private:
  void send(DWORD state, DWORD accepted, DWORD exitCode, DWORD specificCode) {
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = accepted;
    status.dwWin32ExitCode = exitCode;
    status.dwServiceSpecificExitCode = specificCode;
    SetServiceStatus(handle_, &status);
  }

  SERVICE_STATUS_HANDLE handle_ = nullptr;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<ServiceControlRequest> requests_;
  ServiceStatusReport current_;
};

DWORD WINAPI controlHandler(DWORD control, DWORD, LPVOID, LPVOID context) {
  static_cast<ManagerChannel*>(context)->push(control);
  return NO_ERROR;
}

// Ends the process at once. The service manager, which sees the service end without having
// stopped, writes that to the System event log and restarts it after its failure actions' delay.
void endAtMemoryLimit() {
  platform::processLogger().log("memory limit of " + sizeText(kServiceMemoryLimit) +
                                " reached: ending the process, for the service manager to restart");
  TerminateProcess(GetCurrentProcess(), ERROR_NOT_ENOUGH_MEMORY);
}

// The service's process in a job that holds it to kServiceMemoryLimit, and the line the daemon
// logs about it. A service that cannot have the job runs without it.
std::string enterMemoryLimitJob(std::optional<platform::MemoryLimitJob>& job) {
  const std::string limit = "memory limit of " + sizeText(kServiceMemoryLimit);
  base::Result<platform::MemoryLimitJob> entered =
      platform::MemoryLimitJob::enter(kServiceMemoryLimit, endAtMemoryLimit);
  if (!entered) return limit + " not set: " + entered.error().text();
  job = std::move(*entered);
  const base::Result<std::size_t> inForce = job->limitInForce();
  if (!inForce) return limit + " set, not confirmed: " + inForce.error().text();
  if (*inForce == 0) return limit + " set, but the system reports none for the job";
  if (*inForce != kServiceMemoryLimit) {
    return limit + " set, but the system reports " + sizeText(*inForce) + " for the job";
  }
  return limit + " a process (job object)";
}

void WINAPI serviceMain(DWORD, LPWSTR*) {
  ManagerChannel channel;
  const SERVICE_STATUS_HANDLE status =
      RegisterServiceCtrlHandlerExW(kServiceName, controlHandler, &channel);
  if (status == nullptr) return;
  channel.attach(status);
  std::optional<platform::MemoryLimitJob> job;
  std::vector<std::string> notes{enterMemoryLimitJob(job)};
  handler service([notes](const base::OneShotEvent& stop) { runDaemonLoop(stop, notes); });
  channel.reportStopped(service.Execute(channel));
}

}  // namespace

bool maybeRunService() {
  if (!startedByServiceManager()) return false;
  std::wstring name(kServiceName);  // the table wants a writable name
  const SERVICE_TABLE_ENTRYW table[] = {{name.data(), serviceMain}, {nullptr, nullptr}};
  StartServiceCtrlDispatcherW(table);  // a failure ends the run like a stop
  return true;
}

}  // namespace tarnview::agent
