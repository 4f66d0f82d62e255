#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace tarnview::collectors {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// The time for looking into many processes, shared out as it goes: each process may take the
// time still left divided by the processes still to come, so that a few slow ones (a user's
// processes with huge memory maps, say) cannot crowd out those after them.
class LookSchedule {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  LookSchedule(std::chrono::nanoseconds budget, std::size_t processes,
               SteadyClock clock = std::chrono::steady_clock::now);

  // The end of the next process's share; nullopt once the whole budget is spent, and then for
  // every later call.
  std::optional<TimePoint> nextShare();
  // The end of the whole budget.
  TimePoint end() const { return end_; }
  TimePoint now() const { return clock_(); }
  // Processes given a share so far.
  std::size_t started() const { return started_; }

 private:
  SteadyClock clock_;
  TimePoint end_;
  std::size_t processes_;
  std::size_t started_ = 0;
  bool spent_ = false;
};

}  // namespace tarnview::collectors
