// A small model server for the end-to-end tests: listens on 127.0.0.1:11434, as a local model
// server does by default, and answers GET /api/version and GET /api/tags with what such a server
// answers; anything else is 404. Prints "listening" once it accepts connections, then serves
// until killed. Copied by the tests under the name the agent should recognise.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <string>

namespace {

constexpr unsigned short kPort = 11434;

std::string answer(const std::string& request) {
  std::string status = "404 Not Found";
  std::string body = "404 page not found";
  if (request.starts_with("GET /api/version ")) {
    status = "200 OK";
    body = R"({"version":"0.5.7"})";
  } else if (request.starts_with("GET /api/tags ")) {
    status = "200 OK";
    body = R"({"models":[{"name":"llama3.2:1b","model":"llama3.2:1b",)"
           R"("modified_at":"2026-11-30T10:12:45.1234567+01:00","size":1321098329,)"
           R"("digest":"baf6a787fdffd633537aa2eb51cfd54cb93ff08e28040095462bb63daf552878",)"
           R"("details":{"parent_model":"","format":"gguf","family":"llama",)"
           R"("families":["llama"],"parameter_size":"1.2B","quantization_level":"Q8_0"}}]})";
  }
  return "HTTP/1.1 " + status + "\r\nContent-Type: application/json; charset=utf-8\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void serve(SOCKET client) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    const int n = recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  const std::string reply = answer(request);
  send(client, reply.data(), static_cast<int>(reply.size()), 0);
  shutdown(client, SD_SEND);
  closesocket(client);
}

}  // namespace

int main() {
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return 2;
  SOCKET server = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (server == INVALID_SOCKET ||
      bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(server, 16) != 0) {
    std::fprintf(stderr, "model_server: cannot listen on 127.0.0.1:%u: error %d\n", kPort,
                 WSAGetLastError());
    return 1;
  }
  std::printf("listening\n");
  std::fflush(stdout);
  for (;;) {
    const SOCKET client = accept(server, nullptr, nullptr);
    if (client != INVALID_SOCKET) serve(client);
  }
}
