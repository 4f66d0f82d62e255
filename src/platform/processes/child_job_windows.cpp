/*
 * Builds a job object whose members are killed when its last handle closes, then lets callers put
 * a child into it or end all members at once. The limit is set before create() hands the job out,
 * so assign() cannot meet a job without it.
 */
#include "platform/processes/child_job_windows.h"

#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {

base::Result<ChildJob> ChildJob::create() {
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job.valid()) return base::fail(win32Error("create job object", GetLastError()));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof limits)) {
    return base::fail(win32Error("limit job object", GetLastError()));
  }
  return ChildJob(std::move(job));
}

base::Status ChildJob::assign(HANDLE process) const {
  if (!AssignProcessToJobObject(job_.get(), process)) {
    return base::fail(win32Error("assign child to job object", GetLastError()));
  }
  return {};
}

// The processes ended this way report exit code 1.
void ChildJob::terminate() const { TerminateJobObject(job_.get(), 1); }

}  // namespace tarnview::platform
