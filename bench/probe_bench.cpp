// Times a listening-mode HTTP rule against 60 loopback ports that accept connections and never
// answer, the worst case of a scan's probing, and prints the wall time.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "collectors/network/http_prober.h"
#include "rules/http_matcher.h"

namespace {

constexpr int kPorts = 60;

// A listening socket on 127.0.0.1 with a port of the system's choosing; -1 on failure.
int listenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// Accepts every connection to the sockets and holds it open without a word until stopped.
void acceptSilently(const std::vector<int>& sockets, const std::atomic<bool>& stop) {
  std::vector<pollfd> polled;
  for (const int fd : sockets) polled.push_back({fd, POLLIN, 0});
  std::vector<int> held;
  while (!stop) {
    if (::poll(polled.data(), polled.size(), 100) <= 0) continue;
    for (const pollfd& p : polled) {
      if ((p.revents & POLLIN) == 0) continue;
      const int connection = ::accept4(p.fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection >= 0) held.push_back(connection);
    }
  }
  for (const int fd : held) ::close(fd);
}

}  // namespace

int main() {
  using namespace tarnview;
  std::vector<int> sockets;
  std::vector<collectors::Listener> listeners;
  for (int i = 0; i < kPorts; ++i) {
    int port = 0;
    const int fd = listenOnLoopback(port);
    if (fd < 0) {
      std::fprintf(stderr, "probe_bench: cannot listen on a loopback port\n");
      return 1;
    }
    sockets.push_back(fd);
    listeners.push_back({port, 0, "silent", "127.0.0.1"});
  }
  std::atomic<bool> stop = false;
  std::thread acceptor(acceptSilently, std::cref(sockets), std::cref(stop));

  rules::Match match;
  match.Type = "http";
  match.Ports = "\"listening\"";
  match.Path = "/api/tags";
  match.BodyContains = "\"models\"";
  collectors::HTTPProber prober;
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::string> lines = rules::matchHTTP(listeners, prober, match);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

  stop = true;
  acceptor.join();
  for (const int fd : sockets) ::close(fd);
  std::printf("listening-mode probe of %d silent ports: %.2f s, %zu lines\n", kPorts, took.count(),
              lines.size());
  return 0;
}
