#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace tarnview::base {

// 0001-01-01T00:00:00Z, the value of a time point that was never set.
inline constexpr std::chrono::sys_seconds kZeroTime{
    std::chrono::sys_days{std::chrono::year{1} / std::chrono::January / 1}};

// An instant with the UTC offset it is shown in. Whole seconds and nanoseconds are kept
// apart because a single 64-bit nanosecond count cannot reach year 1.
struct TimePoint {
  std::chrono::sys_seconds utc = kZeroTime;
  std::int32_t nanoseconds = 0;    // within the second, 0 to 999'999'999
  std::int32_t offsetSeconds = 0;  // east of UTC; 0 is shown as "Z"

  static TimePoint fromUtc(std::chrono::sys_time<std::chrono::nanoseconds> instant,
                           std::int32_t offsetSeconds = 0);
  // True for the zero time whatever the offset.
  bool isZero() const { return utc == kZeroTime && nanoseconds == 0; }

  friend bool operator==(const TimePoint&, const TimePoint&) = default;
};

// RFC 3339 with up to nine fraction digits, trailing zeros dropped, and "Z" or "+hh:mm":
// "2024-03-05T14:07:09.25+02:00". Offset seconds beyond whole minutes are not shown.
std::string formatTime(const TimePoint& t);

}  // namespace tarnview::base
