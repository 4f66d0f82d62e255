#pragma once

#include <chrono>

#include "transport/http_error.h"

namespace tarnview::agent {

// How soon to report again after the console answered 429: its "retry_after_seconds" in whole
// minutes plus one, from 1 to 5 minutes.
std::chrono::minutes backoffAfterRateLimit(const transport::HTTPError& refusal);

}  // namespace tarnview::agent
