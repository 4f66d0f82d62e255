#include "platform/processes/memory_limit_job_windows.h"

#include <thread>
#include <utility>

#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {
namespace {

// Completion keys: the job's own messages, and the one that ends the watch.
constexpr ULONG_PTR kJobKey = 1;
constexpr ULONG_PTR kStopKey = 2;

}  // namespace

struct MemoryLimitJob::Watch {
  UniqueHandle job;
  UniqueHandle port;
  std::function<void()> onLimit;
  std::thread thread;

  // Handles the job's messages from `queue`, the port, until the stop packet comes or the port
  // is closed. The messages name the process in the place of the overlapped structure.
  void run(HANDLE queue) const {
    const DWORD self = GetCurrentProcessId();
    for (;;) {
      DWORD message = 0;
      ULONG_PTR key = 0;
      LPOVERLAPPED detail = nullptr;
      if (!GetQueuedCompletionStatus(queue, &message, &key, &detail, INFINITE)) return;
      if (key == kStopKey) return;
      if (key == kJobKey && message == JOB_OBJECT_MSG_PROCESS_MEMORY_LIMIT &&
          static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(detail)) == self) {
        onLimit();
      }
    }
  }

  ~Watch() {
    if (!thread.joinable()) return;
    // Posting fails only when the system is out of memory; closing the port ends the wait then.
    if (!PostQueuedCompletionStatus(port.get(), 0, kStopKey, nullptr)) port.reset();
    thread.join();
  }
};

base::Result<MemoryLimitJob> MemoryLimitJob::enter(std::size_t limitBytes,
                                                   std::function<void()> onLimit) {
  auto watch = std::make_unique<Watch>();
  watch->onLimit = std::move(onLimit);
  watch->job.reset(CreateJobObjectW(nullptr, nullptr));
  if (!watch->job.valid()) return base::fail(win32Error("create job object", GetLastError()));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
  limits.ProcessMemoryLimit = limitBytes;
  if (!SetInformationJobObject(watch->job.get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof limits)) {
    return base::fail(win32Error("limit job object", GetLastError()));
  }
  watch->port.reset(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
  if (!watch->port.valid()) {
    return base::fail(win32Error("create completion port", GetLastError()));
  }
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
  association.CompletionKey = reinterpret_cast<PVOID>(kJobKey);
  association.CompletionPort = watch->port.get();
  if (!SetInformationJobObject(watch->job.get(), JobObjectAssociateCompletionPortInformation,
                               &association, sizeof association)) {
    return base::fail(win32Error("watch job object", GetLastError()));
  }
  // Watching before entering, so that no message of this process goes unseen.
  watch->thread = std::thread([w = watch.get(), queue = watch->port.get()] { w->run(queue); });
  if (!AssignProcessToJobObject(watch->job.get(), GetCurrentProcess())) {
    return base::fail(win32Error("enter job object", GetLastError()));
  }
  return MemoryLimitJob(std::move(watch));
}

MemoryLimitJob::MemoryLimitJob(std::unique_ptr<Watch> watch) : watch_(std::move(watch)) {}
MemoryLimitJob::MemoryLimitJob(MemoryLimitJob&&) noexcept = default;
MemoryLimitJob& MemoryLimitJob::operator=(MemoryLimitJob&&) noexcept = default;
MemoryLimitJob::~MemoryLimitJob() = default;

base::Result<std::size_t> MemoryLimitJob::limitInForce() const {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  if (!QueryInformationJobObject(watch_->job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits, nullptr)) {
    return base::fail(win32Error("query job object", GetLastError()));
  }
  if ((limits.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) == 0) return 0;
  return limits.ProcessMemoryLimit;
}

bool MemoryLimitJob::holds(HANDLE process) const {
  BOOL inJob = FALSE;
  return IsProcessInJob(process, watch_->job.get(), &inJob) && inJob;
}

}  // namespace tarnview::platform
