#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>

#include "base/error.h"

namespace tarnview::platform {

// A job object that holds this process to a limit on the memory it commits, so that a runaway
// ends instead of driving the machine into its page file. Past the limit an allocation fails;
// the system also tells the job, and the object then calls its handler. The processes this one
// starts are created outside the job, which lets them break away without asking: they are other
// programs, measured against no part of this limit, and each already runs in a job of its own
// (ChildJob). The process stays in the job, and under its limit, after the object goes away;
// only the handler stops.
class MemoryLimitJob {
 public:
  // Makes the job, starts watching it and puts this process in it. onLimit runs on a thread of
  // the object's own each time this process asks for memory past the limit.
  static base::Result<MemoryLimitJob> enter(std::size_t limitBytes, std::function<void()> onLimit);

  MemoryLimitJob(MemoryLimitJob&&) noexcept;
  MemoryLimitJob& operator=(MemoryLimitJob&&) noexcept;
  ~MemoryLimitJob();

  // The per-process limit as the system reports it for the job; 0 when it reports none.
  base::Result<std::size_t> limitInForce() const;
  // Whether the process is in the job.
  bool holds(HANDLE process) const;

 private:
  struct Watch;
  explicit MemoryLimitJob(std::unique_ptr<Watch> watch);

  std::unique_ptr<Watch> watch_;
};

}  // namespace tarnview::platform
