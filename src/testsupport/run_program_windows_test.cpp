/*
 * Runs a program by way of CreateProcessW and returns its exit code and both output streams, with
 * its own handle wrapper, UTF-8 conversion and argument quoting. The path and arguments are joined
 * into one quoted command line, and the child inherits the write ends of two pipes. After the
 * start the parent closes its copies, reads one stream on a second thread and the other on the
 * calling one, then waits for the exit code.
 */
#include <windows.h>

#include <thread>

#include "testsupport/run_program.h"

namespace tarnview::testsupport {
namespace {

class Handle {
 public:
  Handle() = default;
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return handle_; }
  // Closes what was held before, so a handle reused as an out parameter does not leak.
  HANDLE* put() {
    reset();
    return &handle_;
  }
  void reset() {
    // Windows calls signal failure with either null or INVALID_HANDLE_VALUE, and neither may be
    // closed.
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

std::wstring toWide(const std::string& text) {
  // The first call just measures. The length is passed explicitly, so no terminating NUL is
  // counted, and an empty text gives size 0 and an empty result.
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// One argument quoted so that CommandLineToArgvW gives it back unchanged.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
  // An empty argument must be quoted too, or it would vanish from the line. Backslashes alone need
  // no quoting, so C:\x passes as it is.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  // The run of backslashes is held back until the next character shows whether it must double. One
  // backslash before a quote becomes 1 * 2 + 1 = 3 and then the quote; before a letter it stays
  // one.
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes double only before a quote.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  // The closing quote follows, so a trailing run doubles: one backslash at the end becomes two and
  // does not escape that quote.
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// A pipe whose write end the child inherits.
bool makePipe(Handle& read, Handle& write) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreatePipe(read.put(), write.put(), &inherit, 0) &&
         SetHandleInformation(read.get(), HANDLE_FLAG_INHERIT, 0);
}

void readAll(HANDLE pipe, std::string& sink) {
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) sink.append(buffer, n);
}

base::Error lastError(const std::string& what) {
  return base::Error(what + ": error " + std::to_string(GetLastError()));
}

}  // namespace

base::Result<ProgramRun> runProgram(const std::string& path, const std::vector<std::string>& args) {
  Handle outRead, outWrite, errRead, errWrite;
  if (!makePipe(outRead, outWrite) || !makePipe(errRead, errWrite)) {
    return base::fail(lastError("create pipe"));
  }
  std::wstring line;
  // CreateProcessW gets no application name and takes the program from the line, so a path with
  // spaces relies on this quoting.
  appendQuoted(line, toWide(path));
  for (const std::string& arg : args) appendQuoted(line += L' ', toWide(arg));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = outWrite.get();
  startup.hStdError = errWrite.get();
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return base::fail(lastError("start " + path));
  }
  Handle process, thread;
  *process.put() = info.hProcess;
  *thread.put() = info.hThread;
  // The child has its own copies; these must go before reading, or the pipes would never end.
  outWrite.reset();
  errWrite.reset();

  ProgramRun run{-1, "", ""};
  std::thread outReader(readAll, outRead.get(), std::ref(run.out));
  readAll(errRead.get(), run.err);
  outReader.join();
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(process.get(), &code))
    return base::fail(lastError("exit code of " + path));
  run.exitCode = static_cast<int>(code);
  return run;
}

}  // namespace tarnview::testsupport
