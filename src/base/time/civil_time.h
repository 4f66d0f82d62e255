#pragma once

#include <chrono>
#include <cstdint>

namespace tarnview::base {

// The calendar and clock fields of an instant as shown in some zone.
struct CivilTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int utcOffsetSeconds = 0;  // east of UTC

  friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

// A day of the proleptic Gregorian calendar.
struct CivilDate {
  std::int64_t year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

// The date `days` days after 1970-01-01, in 64 bits so that no representable instant falls
// outside it.
CivilDate civilFromDays(std::int64_t days);

// `value` divided by a positive `divisor`, rounded toward negative infinity.
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor);

// The fields of `instant` in a zone `utcOffsetSeconds` east of UTC; fractions of a second
// are dropped, also before 1970.
CivilTime civilTime(std::chrono::system_clock::time_point instant, int utcOffsetSeconds = 0);

// The instant the fields denote, in whole seconds since 1970-01-01T00:00:00Z.
std::int64_t unixSeconds(const CivilTime& fields);

}  // namespace tarnview::base
