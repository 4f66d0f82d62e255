/*
 * Gives a refused answer its error text, reads revocation and retry advice from its body, and
 * wraps it as a base::Error.
 */
#include "transport/http_error.h"

#include "base/json/json_reader.h"

namespace tarnview::transport {
namespace {

struct RetryAdvice {
  std::int64_t seconds = 0;
};

void bindRetryAdvice(base::json::Fields& f, RetryAdvice& advice) {
  f.field("retry_after_seconds", advice.seconds);
}

}  // namespace

std::string HTTPError::Error() const { return "HTTP " + std::to_string(Status) + ": " + Body; }

bool HTTPError::Revoked() const {
  return Status == 403 && Body.find("device revoked") != std::string::npos;
}

std::int64_t HTTPError::RetryAfterSeconds() const {
  base::Result<RetryAdvice> advice = base::json::decode<RetryAdvice>(Body, bindRetryAdvice);
  // An undecodable body, a missing member and a negative number all end as 0, so callers cannot
  // tell them apart.
  if (!advice || advice->seconds < 0) return 0;
  return advice->seconds;
}

base::Error HTTPError::toError() const { return base::Error(Error()).withPayload(*this); }

}  // namespace tarnview::transport
