#include <time.h>

#include "platform/local_time.h"

namespace tarnview::platform {

base::CivilTime localTime(std::chrono::system_clock::time_point instant) {
  const __time64_t seconds =
      std::chrono::floor<std::chrono::seconds>(instant).time_since_epoch().count();
  struct tm fields {};
  if (_localtime64_s(&fields, &seconds) != 0) return base::civilTime(instant);
  base::CivilTime local{
      .year = fields.tm_year + 1900,
      .month = fields.tm_mon + 1,
      .day = fields.tm_mday,
      .hour = fields.tm_hour,
      .minute = fields.tm_min,
      .second = fields.tm_sec,
  };
  // The C runtime gives no offset; it is how far the local fields read as UTC are ahead.
  local.utcOffsetSeconds = static_cast<int>(base::unixSeconds(local) - seconds);
  return local;
}

}  // namespace tarnview::platform
