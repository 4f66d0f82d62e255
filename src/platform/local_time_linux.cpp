/*
 * Breaks an instant into local calendar fields through the C library, falling back to
 * base::civilTime when the conversion fails.
 */
#include <time.h>

#include "platform/local_time.h"

namespace tarnview::platform {

base::CivilTime localTime(std::chrono::system_clock::time_point instant) {
  // Rounds towards the past, so half a second before 1970 is second -1, not 0.
  const time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(instant));
  // localtime_r need not notice a changed TZ on its own.
  tzset();
  struct tm fields {};
  if (localtime_r(&seconds, &fields) == nullptr) return base::civilTime(instant);
  // tm counts years from 1900 and months from 0: 124 and 1 become 2024 and 2.
  return base::CivilTime{
      .year = fields.tm_year + 1900,
      .month = fields.tm_mon + 1,
      .day = fields.tm_mday,
      .hour = fields.tm_hour,
      .minute = fields.tm_min,
      .second = fields.tm_sec,
      .utcOffsetSeconds = static_cast<int>(fields.tm_gmtoff),
  };
}

}  // namespace tarnview::platform
