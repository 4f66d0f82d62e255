#pragma once

#include <windows.h>

#include <utility>

#include "base/error.h"
#include "platform/windows/unique_handle_windows.h"

namespace tarnview::platform {

// A job object that holds one child and every process it starts. The whole tree ends when
// terminate() is called or the object goes away, and also when this process exits, however it
// ends, since the system then closes the job's last handle. No process in it may break away.
class ChildJob {
 public:
  static base::Result<ChildJob> create();

  // Puts a process, created suspended so that it cannot start anything before, into the job.
  base::Status assign(HANDLE process) const;
  void terminate() const;

 private:
  explicit ChildJob(UniqueHandle job) : job_(std::move(job)) {}

  UniqueHandle job_;
};

}  // namespace tarnview::platform
