/*
 * Hands out a time budget as one deadline per call.
 */
#include "collectors/process/look_schedule.h"

namespace tarnview::collectors {

LookSchedule::LookSchedule(std::chrono::nanoseconds budget, std::size_t processes,
                           SteadyClock clock)
    : clock_(std::move(clock)), end_(clock_() + budget), processes_(processes) {}

std::optional<LookSchedule::TimePoint> LookSchedule::nextShare() {
  const TimePoint now = clock_();
  if (spent_ || now >= end_) {
    spent_ = true;
    return std::nullopt;
  }
  // Of 60 s for three processes the first gets 20 s; if it uses 5, the next gets 27.5. Calls past
  // the count get all that is left.
  const std::size_t left = processes_ > started_ ? processes_ - started_ : 1;
  ++started_;
  return now + (end_ - now) / static_cast<std::int64_t>(left);
}

}  // namespace tarnview::collectors
