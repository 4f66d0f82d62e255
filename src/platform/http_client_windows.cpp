/*
 * Performs one blocking HTTP exchange through WinHTTP. sendHttpRequest splits the URL, opens a
 * session, a connection and a request in turn, sends the request with its body, waits for the
 * headers and then reads the body in chunks. Failures up to the status query come back as errors,
 * while a later one merely shortens the body. InternetHandle owns the handles, and each call opens
 * its own session, so calls share no handles.
 */
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "platform/http_client.h"
#include "platform/utf16_windows.h"
#include "platform/win32_error_windows.h"

namespace tarnview::platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr DWORD kReadChunk = 16384;

// Owns a WinHTTP session, connection or request handle and closes it once.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle = nullptr) : handle_(handle) {}
  // Leaves the source null, so its destructor closes nothing and the handle keeps a single owner.
  InternetHandle(InternetHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)) {}
  InternetHandle& operator=(InternetHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  ~InternetHandle() { reset(); }

  HINTERNET get() const { return handle_; }
  // WinHTTP reports a failed open as null, not as INVALID_HANDLE_VALUE.
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  void reset(HINTERNET handle = nullptr) {
    if (handle_ != nullptr) WinHttpCloseHandle(handle_);
    handle_ = handle;
  }
  HINTERNET handle_;
};

// WinHTTP's error texts live in winhttp.dll, not in the system's message table.
base::Error winhttpError(std::string_view context, DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the function stores a pointer to its own allocation, hence the cast and
  // the LocalFree below. On failure the buffer stays null, which LocalFree accepts.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
      GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length == 0 ? std::string() : toUtf8(std::wstring_view(buffer, length));
  LocalFree(buffer);
  // Message texts end in a line break, which would split the combined error.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  // Codes without a text in winhttp.dll fall back to win32Error.
  if (text.empty()) return win32Error(context, code);
  return base::Error(std::string(context) + ": " + text);
}

base::Error lastError(std::string_view context) { return winhttpError(context, GetLastError()); }

struct Target {
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring pathAndQuery;
  bool secure = false;
};

base::Result<Target> crackUrl(const std::string& url) {
  const std::wstring wide = toUtf16(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with a null pointer asks for a pointer into the URL instead of a copy. The
  // parts are not null-terminated and live only as long as `wide`, so they are copied out by
  // length.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), 0, 0, &parts)) {
    return base::fail(lastError("parse url " + url));
  }
  Target target;
  target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  target.port = parts.nPort;
  target.pathAndQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  std::wstring extra(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  // Path "/a" with extra "?b=1#c" gives "/a?b=1". Without a '#', find returns npos and the whole
  // extra part is kept.
  target.pathAndQuery += extra.substr(0, extra.find(L'#'));  // fragments stay with the client
  if (target.pathAndQuery.empty()) target.pathAndQuery = L"/";
  target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  return target;
}

DWORD timeoutMillis(milliseconds timeout) {
  // WinHTTP reads zero as "no limit" for connect, send and receive alike.
  return static_cast<DWORD>(std::max<milliseconds::rep>(timeout.count(), 0));
}

bool setDword(HINTERNET handle, DWORD option, DWORD value) {
  return WinHttpSetOption(handle, option, &value, sizeof value) != FALSE;
}

// Must run between opening the request and sending it, since these settings shape what is sent.
base::Status configure(HINTERNET request, const HttpRequest& spec) {
  DWORD disabled = WINHTTP_DISABLE_KEEP_ALIVE;
  if (!spec.followRedirects) disabled |= WINHTTP_DISABLE_REDIRECTS;
  if (!setDword(request, WINHTTP_OPTION_DISABLE_FEATURE, disabled)) {
    return base::fail(lastError("disable keep-alive and redirects"));
  }
  // WinHTTP then asks for gzip and decodes it itself, so readBody counts decoded bytes against
  // bodyLimit.
  if (spec.acceptGzip &&
      !setDword(request, WINHTTP_OPTION_DECOMPRESSION, WINHTTP_DECOMPRESSION_FLAG_GZIP)) {
    return base::fail(lastError("enable gzip decoding"));
  }
  std::wstring headers;
  for (const HttpHeader& header : spec.headers) {
    headers += toUtf16(header.name + ": " + header.value + "\r\n");
  }
  // The two flags together replace a header of the same name already on the request, or add it if
  // there is none.
  if (!headers.empty() &&
      !WinHttpAddRequestHeaders(request, headers.c_str(), static_cast<DWORD>(headers.size()),
                                WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
    return base::fail(lastError("add request headers"));
  }
  return {};
}

base::Result<InternetHandle> openRequest(HINTERNET connection, const HttpRequest& spec,
                                         const Target& target) {
  // The secure flag is what turns on TLS; the port alone does not.
  InternetHandle request(WinHttpOpenRequest(
      connection, toUtf16(spec.method).c_str(), target.pathAndQuery.c_str(), nullptr,
      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, target.secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request) return base::fail(lastError("open request"));
  if (base::Status s = configure(request.get(), spec); !s) return std::unexpected(s.error());
  return request;
}

// Negative once the deadline has passed. The cast truncates, so 0.6 ms left counts as 0.
milliseconds remaining(Clock::time_point deadline) {
  return std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
}

// Reads until the end, the limit or the deadline; a failure only ends the body.
std::string readBody(HINTERNET request, const HttpRequest& spec,
                     std::optional<Clock::time_point> deadline) {
  std::string body;
  // With a limit of 20000 and a full first read of 16384, the next asks for at most 3616. A limit
  // of 0 reads nothing.
  while (body.size() < spec.bodyLimit) {
    if (deadline) {
      const milliseconds left = remaining(*deadline);
      // Zero has to stop the loop here, because as a receive timeout it would mean no limit. The
      // timeout is set anew before each read, so it shrinks with the time left.
      if (left.count() <= 0 ||
          !setDword(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, static_cast<DWORD>(left.count()))) {
        break;
      }
    }
    char chunk[kReadChunk];
    const DWORD wanted =
        static_cast<DWORD>(std::min<std::size_t>(sizeof chunk, spec.bodyLimit - body.size()));
    DWORD got = 0;
    // A successful read of zero bytes marks the end of the body.
    if (!WinHttpReadData(request, chunk, wanted, &got) || got == 0) break;
    body.append(chunk, got);
  }
  return body;
}

}  // namespace

base::Result<HttpResponse> sendHttpRequest(const HttpRequest& spec) {
  // Taken before any work, so time spent connecting and waiting for headers is no longer available
  // to the body.
  const Clock::time_point start = Clock::now();
  std::optional<Clock::time_point> deadline;
  if (spec.totalTimeout.count() > 0) deadline = start + spec.totalTimeout;

  base::Result<Target> target = crackUrl(spec.url);
  if (!target) return std::unexpected(target.error());
  // ProxyMode::None is the only mode: the session never consults a proxy.
  InternetHandle session(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                     WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return base::fail(lastError("open http session"));
  milliseconds headerWait = spec.responseHeaderTimeout;
  // Caps the header wait at the total: with a total of 5000 ms, a wait of 0 or 8000 becomes 5000,
  // while 2000 stays.
  if (deadline && (headerWait.count() == 0 || headerWait > spec.totalTimeout)) {
    headerWait = spec.totalTimeout;
  }
  // The order is resolve, connect, send, receive. Set on the session before the other handles are
  // made from it, so that they inherit the values.
  if (!WinHttpSetTimeouts(session.get(), 0, timeoutMillis(spec.connectTimeout),
                          timeoutMillis(spec.totalTimeout), timeoutMillis(headerWait))) {
    return base::fail(lastError("set http timeouts"));
  }
  // No network traffic yet: WinHTTP connects when the request is sent, so a refused connection
  // surfaces there. Declaration order makes the handles close as request, connection, session.
  InternetHandle connection(WinHttpConnect(session.get(), target->host.c_str(), target->port, 0));
  if (!connection) return base::fail(lastError("connect to " + spec.url));
  base::Result<InternetHandle> request = openRequest(connection.get(), spec, *target);
  if (!request) return std::unexpected(request.error());

  const DWORD bodySize = static_cast<DWORD>(spec.body.size());
  void* body = spec.body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(spec.body.data());
  // The body goes out in this one call, so the length passed now and the total length are the
  // same.
  if (!WinHttpSendRequest(request->get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, body, bodySize,
                          bodySize, 0)) {
    return base::fail(lastError("send request"));
  }
  // Blocks until the response headers are in, with headerWait as the receive timeout.
  if (!WinHttpReceiveResponse(request->get(), nullptr)) {
    return base::fail(lastError("receive response"));
  }
  DWORD status = 0;
  DWORD statusSize = sizeof status;
  // The NUMBER flag makes WinHTTP store the status as a DWORD instead of text.
  if (!WinHttpQueryHeaders(request->get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize,
                           WINHTTP_NO_HEADER_INDEX)) {
    return base::fail(lastError("read response status"));
  }
  return HttpResponse{static_cast<int>(status), readBody(request->get(), spec, deadline)};
}

}  // namespace tarnview::platform
