#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/network/http_client.h"

namespace tarnview::collectors {

// A status and a body of at most kProbeBodyLimit bytes, or why the port gave no answer.
using ProbeResult = base::Result<platform::HttpResponse>;

inline constexpr std::size_t kProbeBodyLimit = 65536;

// Asks loopback HTTP ports for a path, with short fixed time limits, and remembers every
// answer and every failure for the rest of the evaluation. Safe to use from several threads.
class HTTPProber {
 public:
  explicit HTTPProber(platform::HttpSender send = platform::sendHttpRequest);

  // 127.0.0.1 first, [::1] only when that gives no answer at all.
  ProbeResult Get(int64_t port, std::string_view path);

 private:
  ProbeResult fetch(std::string_view host, int64_t port, std::string_view path) const;

  platform::HttpSender send_;
  std::mutex mu_;
  std::map<std::string, ProbeResult, std::less<>> cache_;
};

}  // namespace tarnview::collectors
