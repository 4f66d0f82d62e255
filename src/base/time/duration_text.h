#pragma once

#include <chrono>
#include <string>

namespace tarnview::base {

// The duration in the agent's text form: "0s", "850ms", "1.25ms", "250µs", "1h0m0s",
// "1m2.345s", "-12.403518s". Valid for the whole int64 range, the minimum included.
std::string formatDuration(std::chrono::nanoseconds d);

// `d` rounded to the nearest multiple of `unit`, halves away from zero; saturates at the
// int64 limits instead of overflowing. A non-positive unit leaves `d` unchanged.
std::chrono::nanoseconds roundDuration(std::chrono::nanoseconds d, std::chrono::nanoseconds unit);

}  // namespace tarnview::base
