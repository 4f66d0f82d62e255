#pragma once

#include <string>
#include <vector>

#include "platform/network/http_client.h"
#include "transport/client.h"

namespace tarnview::testsupport {

// Answers every request with one response and keeps the requests it was sent. Tests only.
struct FakeConsole {
  platform::HttpResponse answer{200, "{}", {}};
  std::vector<platform::HttpRequest> sent;

  platform::HttpSender sender() {
    return [this](const platform::HttpRequest& request) -> base::Result<platform::HttpResponse> {
      sent.push_back(request);
      return answer;
    };
  }
};

}  // namespace tarnview::testsupport
