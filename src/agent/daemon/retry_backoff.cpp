#include "agent/daemon/retry_backoff.h"

#include <algorithm>
#include <cstdint>

namespace tarnview::agent {

std::chrono::minutes backoffAfterRateLimit(const transport::HTTPError& refusal) {
  constexpr std::int64_t kMinMinutes = 1, kMaxMinutes = 5;
  const std::int64_t minutes = refusal.RetryAfterSeconds() / 60 + 1;
  return std::chrono::minutes(std::clamp(minutes, kMinMinutes, kMaxMinutes));
}

}  // namespace tarnview::agent
