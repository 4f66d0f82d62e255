#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"

namespace tarnview::transport {

// A console answer other than 200. Travels as the payload of a base::Error, so callers find
// it anywhere in an error chain with error.find<HTTPError>().
struct HTTPError {
  int Status = 0;
  std::string Body;  // snippet of the response body

  // "HTTP <status>: <body>"
  std::string Error() const;
  // 403 whose body says "device revoked" (letter case as written).
  bool Revoked() const;
  bool Unauthorized() const { return Status == 401; }
  // "retry_after_seconds" of the body when it is a JSON object holding a non-negative integer
  // there; 0 otherwise.
  std::int64_t RetryAfterSeconds() const;

  base::Error toError() const;
};

}  // namespace tarnview::transport
