#pragma once

#include <chrono>

#include "base/time/civil_time.h"

namespace tarnview::platform {

// The fields of `instant` in the machine's time zone, with that zone's offset at that instant.
base::CivilTime localTime(std::chrono::system_clock::time_point instant);

}  // namespace tarnview::platform
