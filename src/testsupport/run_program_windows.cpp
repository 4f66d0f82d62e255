/*
 * Runs a program with its output and error captured, either plainly or inside a job object that
 * counts processes. Both public functions share runProgramIn, where a null job means no counting.
 * It creates the pipes, starts the program, puts it into the job if there is one, closes its own
 * write ends, reads both streams to their end and then fetches the exit code. The count is taken
 * after the program has exited.
 */
#include <windows.h>

#include <thread>

#include "platform/processes/windows_command_line.h"
#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"
#include "testsupport/run_program.h"
#include "testsupport/test_process_start_windows.h"

namespace tarnview::testsupport {
namespace {

// A pipe whose write end the child inherits.
bool makePipe(platform::UniqueHandle& read, platform::UniqueHandle& write) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // CreatePipe makes both ends inheritable here, so the read end is taken back out; the child
  // needs the write end alone.
  return CreatePipe(read.receive(), write.receive(), &inherit, 0) &&
         SetHandleInformation(read.get(), HANDLE_FLAG_INHERIT, 0);
}

void readAll(HANDLE pipe, std::string& sink) {
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) sink.append(buffer, n);
}

base::Error lastError(const std::string& what) {
  return platform::win32Error(what, GetLastError());
}

// The processes the job has held, the program itself included.
int processesOf(HANDLE job) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                 sizeof accounting, nullptr)) {
    return -1;
  }
  // TotalProcesses also includes processes that have already exited, so short-lived children still
  // count.
  return static_cast<int>(accounting.TotalProcesses);
}

base::Result<ProgramRun> runProgramIn(HANDLE job, const std::string& path,
                                      const std::vector<std::string>& args) {
  platform::UniqueHandle outRead, outWrite, errRead, errWrite;
  if (!makePipe(outRead, outWrite) || !makePipe(errRead, errWrite)) {
    return base::fail(lastError("create pipe"));
  }
  std::wstring line = platform::toUtf16(platform::windowsCommandLine(path, args));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = outWrite.get();
  startup.hStdError = errWrite.get();
  PROCESS_INFORMATION info{};
  // Suspended, the program cannot start a child before it is in the job, which would leave that
  // child uncounted.
  const DWORD flags = job == nullptr ? 0 : CREATE_SUSPENDED;
  if (!startTestProcess(nullptr, line.data(), TRUE, flags, &startup, &info)) {
    return base::fail(lastError("start " + path));
  }
  const platform::UniqueHandle process(info.hProcess);
  const platform::UniqueHandle thread(info.hThread);
  if (job != nullptr) {
    if (!AssignProcessToJobObject(job, process.get())) {
      // Taken before TerminateProcess, which may overwrite the thread's last error.
      base::Error error = lastError("put " + path + " into a job");
      // The program is still suspended and would otherwise stay around without ever running.
      TerminateProcess(process.get(), 1);
      return base::fail(std::move(error));
    }
    ResumeThread(thread.get());
  }
  // As long as this process holds a write end, ReadFile sees no end of the pipe and the readers
  // below never return.
  outWrite.reset();
  errWrite.reset();

  ProgramRun run{-1, "", ""};
  // The streams are read at the same time: a child blocked on a full output pipe would never close
  // its error pipe, and reading them in turn would hang.
  std::thread outReader(readAll, outRead.get(), std::ref(run.out));
  readAll(errRead.get(), run.err);
  // The thread writes into run.out, so it must finish before run is returned or destroyed.
  outReader.join();
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(process.get(), &code))
    return base::fail(lastError("exit code of " + path));
  run.exitCode = static_cast<int>(code);
  return run;
}

}  // namespace

base::Result<ProgramRun> runProgram(const std::string& path, const std::vector<std::string>& args) {
  return runProgramIn(nullptr, path, args);
}

base::Result<ProgramRun> runProgramCountingChildren(const std::string& path,
                                                    const std::vector<std::string>& args) {
  const platform::UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job.valid()) return base::fail(lastError("create job"));
  base::Result<ProgramRun> run = runProgramIn(job.get(), path, args);
  // The program itself is in the total: one that starts two processes gives 3 - 1 = 2.
  if (run) run->childrenStarted = processesOf(job.get()) - 1;
  return run;
}

}  // namespace tarnview::testsupport
