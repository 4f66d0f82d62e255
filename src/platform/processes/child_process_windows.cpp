/*
 * Runs a child inside a job object and forwards its output to the sink until the child has ended
 * and the pipe is closed, or the grace time is over. The job and the pipe come first, then the
 * child is started suspended, assigned to the job and resumed. After that a single thread waits on
 * two handles, the event of an overlapped read and the process itself. ChildWatch decides when to
 * kill and when to stop, while OutputReader owns the read in progress and must cancel it before
 * its buffer goes away.
 */
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/processes/child_job_windows.h"
#include "platform/processes/child_output_pipe_windows.h"
#include "platform/processes/child_process.h"
#include "platform/processes/windows_command_line.h"
#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {
namespace {

using Clock = std::chrono::steady_clock;

base::Result<UniqueHandle> openNullDevice(DWORD access) {
  // The handle must be inheritable, or it could not be put in the list of handles for the child.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  UniqueHandle device(CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  OPEN_EXISTING, 0, nullptr));
  if (!device.valid()) return base::fail(win32Error("open NUL", GetLastError()));
  return device;
}

// "NAME=value\0...\0\0", the form CreateProcessW takes with CREATE_UNICODE_ENVIRONMENT.
std::wstring environmentBlock(const std::vector<std::string>& entries) {
  std::wstring block;
  for (const std::string& entry : entries) {
    block += toUtf16(entry);
    block += L'\0';
  }
  // An empty environment still needs two terminators: this one and the one below.
  if (block.empty()) block += L'\0';
  block += L'\0';
  return block;
}

// Limits what the child inherits to its three standard handles, so that the pipe of another
// run started at the same time cannot leak into it and hold that pipe open.
class InheritedHandles {
 public:
  explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {}
  ~InheritedHandles() {
    // list_ is set only after the list was initialized, so a failed attributes() leaves nothing to
    // delete.
    if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
  }
  InheritedHandles(const InheritedHandles&) = delete;
  InheritedHandles& operator=(const InheritedHandles&) = delete;

  base::Result<LPPROC_THREAD_ATTRIBUTE_LIST> attributes() {
    SIZE_T size = 0;
    // Fails by design and stores the size needed for one attribute.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
      return base::fail(win32Error("attribute list", GetLastError()));
    }
    list_ = list;
    // The list keeps a pointer to the handles and does not copy them, so handles_ must stay
    // unchanged until the process has been created. This object owns both, and the caller keeps it
    // alive until then.
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      return base::fail(win32Error("inherited handle list", GetLastError()));
    }
    return list;
  }

 private:
  std::vector<HANDLE> handles_;
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// Starts the child suspended and lets it run only once it is in the job, so that nothing it
// starts can escape the job.
base::Result<UniqueHandle> startProcess(const ChildCommand& command, HANDLE output,
                                        const ChildJob& job) {
  const std::string context = "start " + command.executable;
  base::Result<UniqueHandle> input = openNullDevice(GENERIC_READ);
  if (!input) return base::fail(base::Error::wrap(context, input.error()));
  base::Result<UniqueHandle> errors = openNullDevice(GENERIC_WRITE);
  if (!errors) return base::fail(base::Error::wrap(context, errors.error()));
  InheritedHandles inherited({input->get(), output, errors->get()});
  base::Result<LPPROC_THREAD_ATTRIBUTE_LIST> attributes = inherited.attributes();
  if (!attributes) return base::fail(base::Error::wrap(context, attributes.error()));

  STARTUPINFOEXW startup{};
  // The size of the extended structure, which goes with EXTENDED_STARTUPINFO_PRESENT; the system
  // finds the attribute list behind the plain part.
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.StartupInfo.wShowWindow = SW_HIDE;
  startup.StartupInfo.hStdInput = input->get();
  startup.StartupInfo.hStdOutput = output;
  startup.StartupInfo.hStdError = errors->get();
  startup.lpAttributeList = *attributes;

  const std::wstring executable = toUtf16(command.executable);
  // Not const, because CreateProcessW may write into the command line it is given.
  std::wstring commandLine = toUtf16(windowsCommandLine(command.executable, command.arguments));
  std::wstring environment;
  if (command.environment) environment = environmentBlock(*command.environment);
  PROCESS_INFORMATION info{};
  // Inheritance must be TRUE for the handle list to work; the list then narrows it to the three
  // handles.
  if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                      CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED,
                      command.environment ? environment.data() : nullptr, nullptr,
                      &startup.StartupInfo, &info)) {
    return base::fail(win32Error(context, GetLastError()));
  }
  UniqueHandle process(info.hProcess);
  const UniqueHandle thread(info.hThread);
  if (base::Status assigned = job.assign(process.get()); !assigned) {
    // The child is not in the job, so closing the job would not end it and it would stay
    // suspended.
    TerminateProcess(process.get(), 1);
    return base::fail(base::Error::wrap(context, assigned.error()));
  }
  if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    // Saved first, since TerminateProcess may overwrite the last error.
    const DWORD error = GetLastError();
    TerminateProcess(process.get(), 1);
    return base::fail(win32Error(context + ": resume", error));
  }
  return process;
}

// Rounds up, so that 2.3 ms become 3 and the wait does not end just short of its time. Past times
// give 0, and long ones stop at INFINITE - 1, because INFINITE itself would mean no timeout.
DWORD millisecondsUntil(Clock::time_point wakeAt, Clock::time_point now) {
  if (wakeAt == Clock::time_point::max()) return INFINITE;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now).count();
  return static_cast<DWORD>(std::clamp<long long>(ms, 0, INFINITE - 1));
}

// Overlapped reads of the output pipe, one at a time, so that a single wait covers both the
// output and the child's end.
class OutputReader {
 public:
  // The event is manual-reset, as overlapped reads expect: ReadFile clears it when a read starts,
  // and it stays set from completion until the next one.
  OutputReader(UniqueHandle pipe, const OutputSink& sink)
      : pipe_(std::move(pipe)), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), sink_(sink) {
    overlapped_.hEvent = event_.get();
  }
  OutputReader(const OutputReader&) = delete;
  OutputReader& operator=(const OutputReader&) = delete;
  ~OutputReader() { close(); }

  bool open() const { return pipe_.valid(); }
  HANDLE event() const { return event_.get(); }

  // Makes sure a read is under way; a failure to start one ends the output.
  void arm() {
    if (pending_ || !open()) return;
    // A read that finishes at once also sets the event, so it counts as pending too and complete()
    // collects both kinds in the same way.
    if (ReadFile(pipe_.get(), buffer_, sizeof buffer_, nullptr, &overlapped_) ||
        GetLastError() == ERROR_IO_PENDING) {
      pending_ = true;
    } else {
      close();
    }
  }

  // Called once the event is set: hands the bytes read to the sink.
  void complete() {
    DWORD n = 0;
    const bool ok = GetOverlappedResult(pipe_.get(), &overlapped_, &n, FALSE);
    pending_ = false;
    // The usual failure is a broken pipe, when the last write end has been closed; it ends the
    // output.
    if (!ok) return close();
    sink_(std::string_view(buffer_, n));
  }

  void close() {
    if (pending_) {
      DWORD ignored = 0;
      // The system may still write into buffer_ and overlapped_ until the read is really over.
      // Cancelling is just a request, so the next call waits for it to finish; without that,
      // memory could be written after this object is gone.
      CancelIoEx(pipe_.get(), &overlapped_);
      GetOverlappedResult(pipe_.get(), &overlapped_, &ignored, TRUE);
      pending_ = false;
    }
    pipe_.reset();
  }

 private:
  UniqueHandle pipe_;
  UniqueHandle event_;
  OVERLAPPED overlapped_{};
  char buffer_[64 * 1024];
  bool pending_ = false;
  const OutputSink& sink_;
};

class ChildWatch {
 public:
  ChildWatch(UniqueHandle process, const ChildJob& job, OutputReader& output)
      : process_(std::move(process)), job_(job), output_(output) {}

  // Each round ends the job if the deadline has passed, keeps a read under way and waits for the
  // next event. After a kill the wait has no time limit, as the child's end is sure to set its
  // handle.
  base::Result<ChildEnd> run(Clock::time_point deadline, std::chrono::milliseconds grace) {
    Clock::time_point graceEnd{};
    while (!(end_ && !output_.open())) {
      const Clock::time_point now = Clock::now();
      if (!end_ && !killed_ && now >= deadline) {
        job_.terminate();
        killed_ = true;
      }
      if (end_ && now >= graceEnd) break;
      // Comes before the wait, which would otherwise see the event still set from the read before.
      output_.arm();
      const Clock::time_point wakeAt = end_      ? graceEnd
                                       : killed_ ? Clock::time_point::max()
                                                 : deadline;
      // The grace time counts from the moment the child's end was seen, not from the start of the
      // round, which may lie a long wait back.
      if (waitForEvents(millisecondsUntil(wakeAt, now))) graceEnd = Clock::now() + grace;
    }
    return std::move(*end_);
  }

 private:
  // True when this wait saw the child end.
  bool waitForEvents(DWORD timeout) {
    HANDLE handles[2];
    DWORD count = 0;
    if (output_.open()) handles[count++] = output_.event();
    // The handle of an ended process stays signalled, so it is left out from then on; otherwise
    // each wait would return at once.
    if (!end_) handles[count++] = process_.get();
    // When both are signalled the lower index wins, so output that is ready is read before the
    // child's end is noted.
    const DWORD signalled = WaitForMultipleObjects(count, handles, FALSE, timeout);
    // Covers timeouts and failed waits. If arm() has just closed the output after the child's end,
    // count is 0, the wait fails at once and the loop in run() stops.
    if (signalled >= WAIT_OBJECT_0 + count) return false;
    if (handles[signalled - WAIT_OBJECT_0] == output_.event()) {
      output_.complete();
      return false;
    }
    end_ = childEnd();
    return true;
  }

  base::Result<ChildEnd> childEnd() {
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.get(), &code)) {
      return base::fail(win32Error("exit code of child", GetLastError()));
    }
    // After a kill the code is the 1 that terminate() gave, so killed_ and not the code tells the
    // two cases apart.
    if (killed_) return ChildEnd{ChildEnd::Kind::KilledAtDeadline, code};
    return ChildEnd{ChildEnd::Kind::Exited, code};
  }

  UniqueHandle process_;
  const ChildJob& job_;
  OutputReader& output_;
  bool killed_ = false;
  std::optional<base::Result<ChildEnd>> end_;
};

}  // namespace

// The job outlives the watch: whatever the child left running when the run returns ends with it.
base::Result<ChildEnd> runChild(const ChildCommand& command, Clock::time_point deadline,
                                std::chrono::milliseconds grace, const OutputSink& sink) {
  const std::string context = "start " + command.executable;
  const base::Result<ChildJob> job = ChildJob::create();
  if (!job) return base::fail(base::Error::wrap(context, job.error()));
  base::Result<ChildOutputPipe> pipe = createChildOutputPipe();
  if (!pipe) return base::fail(base::Error::wrap(context, pipe.error()));
  base::Result<UniqueHandle> process = startProcess(command, pipe->write.get(), *job);
  if (!process) return base::fail(process.error());
  // The child has its own copy by now. While this one stayed open, the read end would never report
  // a broken pipe.
  pipe->write.reset();
  OutputReader output(std::move(pipe->read), sink);
  return ChildWatch(std::move(*process), *job, output).run(deadline, grace);
}

}  // namespace tarnview::platform
