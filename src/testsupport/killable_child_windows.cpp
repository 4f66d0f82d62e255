/*
 * Starts a child process with its standard output on an anonymous pipe, polls that pipe for
 * output, and ends the child with an exit code that identifies the kill. The process handle and
 * the pipe's read end pass from start to the object, and readUntil gathers bytes in output_ until
 * its condition holds, the deadline passes or the pipe breaks. Ending the child waits for its exit
 * first and then drains the pipe, so output written before the kill is kept.
 */
#include <windows.h>

#include <algorithm>

#include "platform/processes/windows_command_line.h"
#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"
#include "testsupport/killable_child.h"
#include "testsupport/test_process_start_windows.h"

namespace tarnview::testsupport {

struct KillableChild::Native {
  platform::UniqueHandle process;
  platform::UniqueHandle output;
  // Makes a second kill, such as the destructor's after an explicit one, return at once.
  bool ended = false;
};

namespace {

// No writer ends with this code by itself.
constexpr UINT kKilledExitCode = 0x4b11;
// The pipe breaks once the system has closed the child's handles; until then it is read.
constexpr std::chrono::seconds kDrainLimit{5};

// The handle must be inheritable, since the child receives it as a standard handle.
base::Result<platform::UniqueHandle> inheritableNul(DWORD access) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  platform::UniqueHandle device(CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            &inherit, OPEN_EXISTING, 0, nullptr));
  if (!device.valid()) return base::fail(platform::win32Error("open NUL", GetLastError()));
  return device;
}

// Appends what the pipe holds now; false at its end.
bool readAvailable(HANDLE pipe, std::string& output) {
  DWORD available = 0;
  // ReadFile would block on an empty pipe, so only the byte count reported here is read; the call
  // fails once the pipe is broken.
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
  while (available > 0) {
    char buffer[4096];
    DWORD got = 0;
    // With 10000 bytes available, full reads take 4096, 4096 and 1808, never asking for more than
    // was reported.
    if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr)) {
      return false;
    }
    output.append(buffer, got);
    available -= got;
  }
  return true;
}

}  // namespace

base::Result<KillableChild> KillableChild::start(const std::string& executable,
                                                 const std::vector<std::string>& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  platform::UniqueHandle readEnd;
  platform::UniqueHandle writeEnd;
  // Both ends are created inheritable; the flag is then cleared on the read end, so that the child
  // gets only the write end.
  if (!CreatePipe(readEnd.receive(), writeEnd.receive(), &inherit, 0) ||
      !SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0)) {
    return base::fail(platform::win32Error("pipe", GetLastError()));
  }
  base::Result<platform::UniqueHandle> input = inheritableNul(GENERIC_READ);
  if (!input) return base::fail(input.error());
  base::Result<platform::UniqueHandle> errors = inheritableNul(GENERIC_WRITE);
  if (!errors) return base::fail(errors.error());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input->get();
  // The parent's write end closes when start returns; if it stayed open, the pipe would not break
  // after the child's exit.
  startup.hStdOutput = writeEnd.get();
  startup.hStdError = errors->get();
  std::wstring commandLine = platform::toUtf16(platform::windowsCommandLine(executable, arguments));
  PROCESS_INFORMATION info{};
  if (!startTestProcess(platform::toUtf16(executable).c_str(), commandLine.data(), TRUE,
                        CREATE_NO_WINDOW, &startup, &info)) {
    return base::fail(platform::win32Error("start " + executable, GetLastError()));
  }
  CloseHandle(info.hThread);
  auto native = std::make_unique<Native>();
  // The open process handle keeps the exit code and process id available after the child has
  // ended.
  native->process.reset(info.hProcess);
  native->output = std::move(readEnd);
  return KillableChild(std::move(native));
}

KillableChild::KillableChild(std::unique_ptr<Native> native) : native_(std::move(native)) {}
KillableChild::KillableChild(KillableChild&& other) noexcept = default;
KillableChild::~KillableChild() {
  if (native_) kill();
}

bool KillableChild::readUntil(const std::function<bool(const std::string&)>& enough,
                              Clock::time_point deadline) {
  while (!enough(output_)) {
    if (Clock::now() >= deadline || !native_->output.valid()) return false;
    const std::size_t before = output_.size();
    if (!readAvailable(native_->output.get(), output_)) {
      native_->output.reset();
    } else if (output_.size() == before) {
      // Nothing new came and the pipe is still open; the pause keeps this polling loop from
      // spinning.
      Sleep(1);
    }
  }
  return true;
}

bool KillableChild::kill() {
  if (native_->ended) return false;
  const bool terminated = TerminateProcess(native_->process.get(), kKilledExitCode) != 0;
  // TerminateProcess only begins the termination, so the exit code is read after this wait.
  WaitForSingleObject(native_->process.get(), INFINITE);
  native_->ended = true;
  DWORD code = 0;
  GetExitCodeProcess(native_->process.get(), &code);
  readUntil([](const std::string&) { return false; }, Clock::now() + kDrainLimit);
  native_->output.reset();
  // A child that ended by itself first leaves its own exit code, and the result is then false.
  return terminated && code == kKilledExitCode;
}

std::int64_t KillableChild::pid() const { return GetProcessId(native_->process.get()); }

}  // namespace tarnview::testsupport
