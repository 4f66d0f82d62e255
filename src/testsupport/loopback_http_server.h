#pragma once

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/error.h"
#include "testsupport/loopback_socket.h"

namespace tarnview::testsupport {

// "HTTP/1.1 <status>" with a Content-Length, "Connection: close", the extra header lines
// (each ending in CRLF) and the body.
inline std::string httpAnswer(int status, std::string_view body,
                              std::string_view extraHeaders = "") {
  return "HTTP/1.1 " + std::to_string(status) +
         " Test\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
         std::string(extraHeaders) + "\r\n" + std::string(body);
}

// An HTTP server for tests on a loopback address, serving one connection at a time on a
// thread of its own. Each request is read up to the end of its head, and of its body when it
// has a Content-Length, recorded, and handed to the responder, which writes whatever it
// likes; the connection is closed afterwards.
class LoopbackHttpServer {
 public:
  using Responder = std::function<void(const std::string& request, LoopbackSocket& connection)>;

  // A responder that sends the same bytes to every request.
  static Responder answering(std::string bytes) {
    return [bytes = std::move(bytes)](const std::string&, LoopbackSocket& connection) {
      connection.sendAll(bytes);
    };
  }

  // After maxConnections connections it accepts no more.
  static base::Result<std::unique_ptr<LoopbackHttpServer>> start(
      Responder responder, bool ipv6 = false, int maxConnections = kDefaultMaxConnections) {
    base::Result<LoopbackSocket> listener = LoopbackSocket::listen(ipv6);
    if (!listener) return std::unexpected(listener.error());
    return std::unique_ptr<LoopbackHttpServer>(
        new LoopbackHttpServer(std::move(*listener), std::move(responder), maxConnections));
  }

  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
  ~LoopbackHttpServer() {
    stopping_ = true;
    thread_.join();
  }

  int port() const { return port_; }

  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  static constexpr int kDefaultMaxConnections = 200;
  static constexpr std::chrono::milliseconds kPollWait{20};
  static constexpr std::chrono::milliseconds kRequestWait{3000};

  LoopbackHttpServer(LoopbackSocket listener, Responder responder, int maxConnections)
      : listener_(std::move(listener)),
        port_(listener_.localPort()),
        responder_(std::move(responder)),
        maxConnections_(maxConnections),
        thread_([this] { serve(); }) {}

  void serve() {
    for (int served = 0; served < maxConnections_ && !stopping_;) {
      std::optional<LoopbackSocket> connection = listener_.accept(kPollWait);
      if (!connection) continue;
      ++served;
      const std::string request = readRequest(*connection);
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      responder_(request, *connection);
    }
  }

  static std::size_t contentLength(std::string_view head) {
    std::string lower(head);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return static_cast<std::size_t>(std::stoul(lower.substr(at + 17)));
  }

  static std::string readRequest(LoopbackSocket& connection) {
    std::string request;
    const auto deadline = std::chrono::steady_clock::now() + kRequestWait;
    std::size_t headEnd = std::string::npos;
    std::size_t wanted = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      if (headEnd == std::string::npos &&
          (headEnd = request.find("\r\n\r\n")) != std::string::npos) {
        wanted = headEnd + 4 + contentLength(request.substr(0, headEnd));
      }
      if (headEnd != std::string::npos && request.size() >= wanted) break;
      std::optional<std::string> more = connection.receive(kPollWait);
      if (!more) break;
      request += *more;
    }
    return request;
  }

  LoopbackSocket listener_;
  int port_;
  Responder responder_;
  int maxConnections_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A local OpenAI-compatible API: GET /v1/models answers an empty model list, anything else 404.
inline base::Result<std::unique_ptr<LoopbackHttpServer>> startModelsApi() {
  return LoopbackHttpServer::start([](const std::string& request, LoopbackSocket& connection) {
    const bool models = request.starts_with("GET /v1/models ");
    connection.sendAll(
        httpAnswer(models ? 200 : 404, models ? R"({"object": "list", "data": []})" : "not here"));
  });
}

}  // namespace tarnview::testsupport
