#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_expect.h"
#include "platform/network/http_client.h"
#include "transport/client.h"

namespace tarnview::fuzz {

// What the console answers next, in place of a network exchange.
struct CannedAnswer {
  int status = 200;
  std::vector<platform::HttpHeader> headers;
  std::string body;
};

// A temporary state directory, removed when the process ends.
class ScratchStateDir {
 public:
  ScratchStateDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tarnview-fuzz-XXXXXX").string();
    expect(mkdtemp(pattern.data()) != nullptr, "a scratch state directory can be made");
    path_ = pattern;
  }
  ~ScratchStateDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchStateDir(const ScratchStateDir&) = delete;
  ScratchStateDir& operator=(const ScratchStateDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The agent's real console client, set up once; every exchange gets `answer` as it stands at
// that moment, the body cut at the request's limit as the real sender cuts it.
inline transport::Client& clientAnswering(const CannedAnswer& answer) {
  static ScratchStateDir stateDir;
  static transport::Client client = [&] {
    auto send =
        [&answer](const platform::HttpRequest& request) -> base::Result<platform::HttpResponse> {
      platform::HttpResponse response{answer.status, answer.body.substr(0, request.bodyLimit),
                                      answer.headers, answer.body.size() <= request.bodyLimit};
      return response;
    };
    base::Result<transport::Client> made =
        transport::Client::New("https://console.invalid", stateDir.path(), "0.0.0-fuzz", send);
    expect(made.has_value(), "the console client can be set up");
    return std::move(*made);
  }();
  return client;
}

// clientAnswering with an identity, as a device has once it enrolled: signed requests go out.
inline transport::Client& enrolledClientAnswering(const CannedAnswer& answer) {
  transport::Client& client = clientAnswering(answer);
  if (!client.identity) {
    client.identity = transport::Identity{"device_1", client.ServerURL, "", client.PublicKeyB64()};
  }
  return client;
}

}  // namespace tarnview::fuzz
