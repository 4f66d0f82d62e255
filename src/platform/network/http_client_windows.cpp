#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/gunzip.h"
#include "base/text/credential_mask.h"
#include "base/text/decimal.h"
#include "base/text/quote.h"
#include "base/url/url.h"
#include "platform/network/http_client.h"
#include "platform/network/winhttp_error_text_windows.h"
#include "platform/windows/utf16_windows.h"

namespace tarnview::platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr DWORD kReadChunk = 16384;

// Owns a WinHTTP session, connection or request handle and closes it once.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle = nullptr) : handle_(handle) {}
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
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  void reset(HINTERNET handle = nullptr) {
    if (handle_ != nullptr) WinHttpCloseHandle(handle_);
    handle_ = handle;
  }
  HINTERNET handle_;
};

// The WinHTTP error code behind a failure.
struct WinHttpCode {
  DWORD code;
};

base::Error winhttpError(std::string_view context, DWORD code) {
  return base::Error(std::string(context) + ": " + winhttpErrorText(code))
      .withPayload(WinHttpCode{code});
}

base::Error lastError(std::string_view context) { return winhttpError(context, GetLastError()); }

struct Target {
  std::wstring host;  // an IPv6 literal without its brackets
  bool ipv6Literal = false;
  INTERNET_PORT port = 0;
  std::wstring pathAndQuery;
  bool secure = false;
};

// Parsed here rather than by WinHttpCrackUrl, which in Wine cannot read IPv6 literals.
base::Result<Target> targetOf(const std::string& text) {
  base::Result<base::URL> url = base::URL::parse(text);
  if (!url) return base::fail(base::maskCredentials(url.error().text()));
  if (url->scheme != "http" && url->scheme != "https") {
    return base::fail("unsupported protocol scheme " + base::quote(url->scheme) + " in " +
                      url->redacted());
  }
  Target target;
  target.secure = url->scheme == "https";
  const std::string hostname = url->hostname();
  target.host = toUtf16(hostname);
  target.ipv6Literal = hostname.find(':') != std::string::npos;
  const std::optional<uint16_t> number =
      url->port().empty() ? std::optional<uint16_t>(target.secure ? 443 : 80) : url->portNumber();
  if (hostname.empty() || !number) return base::fail("invalid host or port in " + url->redacted());
  target.port = *number;
  std::string pathAndQuery = url->escapedPath();
  if (pathAndQuery.empty()) pathAndQuery.push_back('/');
  if (url->forceQuery || !url->rawQuery.empty()) {
    pathAndQuery += '?';
    pathAndQuery += url->rawQuery;
  }
  target.pathAndQuery = toUtf16(pathAndQuery);
  return target;
}

DWORD timeoutMillis(milliseconds timeout) {
  // WinHTTP reads zero as "no limit" for connect, send and receive alike.
  return static_cast<DWORD>(std::max<milliseconds::rep>(timeout.count(), 0));
}

bool setDword(HINTERNET handle, DWORD option, DWORD value) {
  return WinHttpSetOption(handle, option, &value, sizeof value) != FALSE;
}

// A request WinHTTP has set up, and whether a gzip body is left for this code to decode.
struct OpenedRequest {
  InternetHandle handle;
  bool decodeGzipHere = false;
};

base::Result<bool> configure(HINTERNET request, const HttpRequest& httpRequest) {
  DWORD disabled = WINHTTP_DISABLE_KEEP_ALIVE;
  if (!httpRequest.followRedirects) disabled |= WINHTTP_DISABLE_REDIRECTS;
  if (!setDword(request, WINHTTP_OPTION_DISABLE_FEATURE, disabled)) {
    return base::fail(lastError("disable keep-alive and redirects"));
  }
  std::wstring headers;
  for (const HttpHeader& header : httpRequest.headers) {
    headers += toUtf16(header.name + ": " + header.value + "\r\n");
  }
  // WinHTTP decodes gzip itself from Windows 8.1 on; where it cannot (older systems, Wine),
  // the request asks for gzip and the body is decoded here.
  const bool decodeGzipHere =
      httpRequest.acceptGzip &&
      !setDword(request, WINHTTP_OPTION_DECOMPRESSION, WINHTTP_DECOMPRESSION_FLAG_GZIP);
  if (decodeGzipHere) headers += L"Accept-Encoding: gzip\r\n";
  if (!headers.empty() &&
      !WinHttpAddRequestHeaders(request, headers.c_str(), static_cast<DWORD>(headers.size()),
                                WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
    return base::fail(lastError("add request headers"));
  }
  return decodeGzipHere;
}

base::Status setProxyCredentials(HINTERNET request, const std::optional<ProxyServer>& proxy) {
  if (!proxy || !proxy->hasCredentials) return {};
  // Basic credentials set before sending go out with the first request, unasked.
  if (!WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC,
                             toUtf16(proxy->username).c_str(), toUtf16(proxy->password).c_str(),
                             nullptr)) {
    return base::fail(lastError("set proxy credentials"));
  }
  return {};
}

base::Result<OpenedRequest> openRequest(HINTERNET connection, const HttpRequest& httpRequest,
                                        const Target& target,
                                        const std::optional<ProxyServer>& proxy) {
  InternetHandle request(WinHttpOpenRequest(
      connection, toUtf16(httpRequest.method).c_str(), target.pathAndQuery.c_str(), nullptr,
      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, target.secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request) return base::fail(lastError("open request"));
  // Older systems lack HTTP/2 in WinHTTP; they keep HTTP/1.1.
  if (httpRequest.allowHttp2 && target.secure) {
    setDword(request.get(), WINHTTP_OPTION_ENABLE_HTTP_PROTOCOL, WINHTTP_PROTOCOL_FLAG_HTTP2);
  }
  if (base::Status set = setProxyCredentials(request.get(), proxy); !set) {
    return std::unexpected(set.error());
  }
  base::Result<bool> decodeGzipHere = configure(request.get(), httpRequest);
  if (!decodeGzipHere) return std::unexpected(decodeGzipHere.error());
  return OpenedRequest{std::move(request), *decodeGzipHere};
}

milliseconds remaining(Clock::time_point deadline) {
  return std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
}

// How reading a body ended: at its end or not, and after how many bytes as they came.
struct BodyRead {
  bool reachedEnd = false;
  std::size_t bytes = 0;
};

// Hands the body to `take` as it arrives, until the end, `limit` bytes, the deadline, or until
// `take` wants no more; a failure only ends the body.
BodyRead readBody(HINTERNET request, std::size_t limit, std::optional<Clock::time_point> deadline,
                  const std::function<bool(std::string_view)>& take) {
  BodyRead read;
  for (;;) {
    if (deadline) {
      const milliseconds left = remaining(*deadline);
      if (left.count() <= 0 ||
          !setDword(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, static_cast<DWORD>(left.count()))) {
        return read;
      }
    }
    // Waits for some data only, where a read would wait for all it asked for.
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available)) return read;
    if (available == 0 || read.bytes >= limit) {
      read.reachedEnd = available == 0;
      return read;
    }
    char chunk[kReadChunk];
    const DWORD wanted =
        static_cast<DWORD>(std::min<std::size_t>({sizeof chunk, available, limit - read.bytes}));
    DWORD got = 0;
    if (!WinHttpReadData(request, chunk, wanted, &got)) return read;
    if (got == 0) {
      read.reachedEnd = true;
      return read;
    }
    read.bytes += got;
    if (!take(std::string_view(chunk, got))) return read;
  }
}

// Whether a body read as it came ends where its Content-Length, if any, says: WinHTTP takes a
// connection closed early for the body's end (Wine's does, at least).
bool wholeBody(const HttpResponse& response, const BodyRead& read) {
  if (!read.reachedEnd) return false;
  const std::string* length = response.header("Content-Length");
  if (length == nullptr) return true;
  const std::optional<std::int64_t> expected = base::parseDecimal(*length);
  return expected && *expected >= 0 && static_cast<std::uint64_t>(*expected) == read.bytes;
}

bool isGzipEncoded(HINTERNET request) {
  wchar_t encoding[64] = {};
  DWORD size = sizeof encoding;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_ENCODING, WINHTTP_HEADER_NAME_BY_INDEX,
                           encoding, &size, WINHTTP_NO_HEADER_INDEX)) {
    return false;
  }
  return CompareStringOrdinal(encoding, -1, L"gzip", -1, TRUE) == CSTR_EQUAL;
}

struct Limits {
  std::optional<Clock::time_point> deadline;
  milliseconds headerWait;
};

// What one exchange needs besides the request itself.
struct Route {
  Target target;
  std::optional<ProxyServer> proxy;
};

std::vector<HttpHeader> responseHeaders(HINTERNET request) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                      WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX);
  std::wstring raw(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(raw.size() * sizeof(wchar_t));
  std::vector<HttpHeader> headers;
  if (WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                          raw.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
    raw.resize(size / sizeof(wchar_t));
    appendHeaderLines(toUtf8(raw), headers);
  }
  return headers;
}

HttpResponse readResponse(const OpenedRequest& request, DWORD status,
                          const HttpRequest& httpRequest, const Limits& limits) {
  HINTERNET handle = request.handle.get();
  HttpResponse response{static_cast<int>(status), {}, responseHeaders(handle)};
  if (request.decodeGzipHere && isGzipEncoded(handle)) {
    // Decoded as it arrives: reading ends as soon as the decoded body reaches its limit.
    base::Gunzip gunzip(httpRequest.bodyLimit);
    const BodyRead read =
        readBody(handle, std::numeric_limits<std::size_t>::max(), limits.deadline,
                 [&gunzip](std::string_view piece) { return gunzip.feed(piece); });
    response.complete = wholeBody(response, read) && gunzip.whole();
    response.body = gunzip.takeDecoded();
  } else {
    const BodyRead read = readBody(handle, httpRequest.bodyLimit, limits.deadline,
                                   [&response](std::string_view piece) {
                                     response.body.append(piece);
                                     return true;
                                   });
    // Where WinHTTP decoded gzip itself, the length it announced is not the body's.
    const bool decodedBySystem = httpRequest.acceptGzip && response.header("Content-Encoding");
    response.complete = decodedBySystem ? read.reachedEnd : wholeBody(response, read);
  }
  return response;
}

// Sends the request and waits for the head of the answer; its status.
base::Result<DWORD> sendAndReceive(HINTERNET handle, const HttpRequest& httpRequest) {
  const DWORD bodySize = static_cast<DWORD>(httpRequest.body.size());
  void* body = httpRequest.body.empty() ? WINHTTP_NO_REQUEST_DATA
                                        : const_cast<char*>(httpRequest.body.data());
  if (!WinHttpSendRequest(handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, body, bodySize, bodySize, 0)) {
    return base::fail(lastError("send request"));
  }
  if (!WinHttpReceiveResponse(handle, nullptr)) return base::fail(lastError("receive response"));
  DWORD status = 0;
  DWORD statusSize = sizeof status;
  if (!WinHttpQueryHeaders(handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize,
                           WINHTTP_NO_HEADER_INDEX)) {
    return base::fail(lastError("read response status"));
  }
  return status;
}

// One request to the server named host, on a connection of its own.
base::Result<HttpResponse> exchange(HINTERNET session, const std::wstring& host, const Route& route,
                                    const HttpRequest& httpRequest, const Limits& limits) {
  InternetHandle connection(WinHttpConnect(session, host.c_str(), route.target.port, 0));
  if (!connection) return base::fail(lastError("connect to " + httpRequest.url));
  base::Result<OpenedRequest> request =
      openRequest(connection.get(), httpRequest, route.target, route.proxy);
  if (!request) return std::unexpected(request.error());
  HINTERNET handle = request->handle.get();
  // The receive timeout alone does not bound the wait for the headers everywhere (Wine).
  if (limits.headerWait.count() > 0 && !setDword(handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT,
                                                 timeoutMillis(limits.headerWait))) {
    return base::fail(lastError("set response header timeout"));
  }
  base::Result<DWORD> status = sendAndReceive(handle, httpRequest);
  // A proxy that asks for credentials gets them once more, in answer to its challenge.
  if (status && *status == HTTP_STATUS_PROXY_AUTH_REQ && route.proxy &&
      route.proxy->hasCredentials) {
    if (base::Status set = setProxyCredentials(handle, route.proxy); !set) {
      return std::unexpected(set.error());
    }
    status = sendAndReceive(handle, httpRequest);
  }
  if (!status) return std::unexpected(status.error());
  return readResponse(*request, *status, httpRequest, limits);
}

// A session that goes direct or always through the one proxy, and speaks TLS 1.2 or newer.
base::Result<InternetHandle> openSession(const std::optional<ProxyServer>& proxy) {
  if (proxy && !proxy->url.starts_with("http://") && !proxy->url.starts_with("https://")) {
    return base::fail("unsupported proxy scheme in " + proxy->url);
  }
  // "host:port" for an http proxy, the form every WinHTTP (Wine's too) reads; an https proxy
  // keeps its scheme.
  const std::string_view http = "http://";
  const std::wstring proxyName = !proxy ? std::wstring()
                                 : proxy->url.starts_with(http)
                                     ? toUtf16(proxy->url.substr(http.size()))
                                     : toUtf16(proxy->url);
  InternetHandle session(proxy ? WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY,
                                             proxyName.c_str(), WINHTTP_NO_PROXY_BYPASS, 0)
                               : WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY,
                                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return base::fail(lastError("open http session"));
  // Systems without TLS 1.3 in WinHTTP refuse the pair; TLS 1.2 alone then.
  if (!setDword(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS,
                WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3) &&
      !setDword(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS,
                WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2)) {
    return base::fail(lastError("set tls versions"));
  }
  return session;
}

bool failedToResolve(const base::Error& error) {
  const WinHttpCode* code = error.find<WinHttpCode>();
  return code != nullptr && code->code == ERROR_WINHTTP_NAME_NOT_RESOLVED;
}

}  // namespace

// WinHTTP is linked and loaded with the executable.
std::jthread prepareHttpClient() { return std::jthread(); }

base::Result<HttpResponse> sendHttpRequest(const HttpRequest& httpRequest) {
  Limits limits{std::nullopt, httpRequest.responseHeaderTimeout};
  if (httpRequest.totalTimeout.count() > 0) {
    limits.deadline = Clock::now() + httpRequest.totalTimeout;
    if (limits.headerWait.count() == 0 || limits.headerWait > httpRequest.totalTimeout) {
      limits.headerWait = httpRequest.totalTimeout;
    }
  }
  base::Result<Target> target = targetOf(httpRequest.url);
  if (!target) return std::unexpected(target.error());
  base::Result<std::optional<ProxyServer>> proxy = proxyServerFor(httpRequest);
  if (!proxy) return std::unexpected(proxy.error());
  const Route route{*target, *proxy};
  base::Result<InternetHandle> session = openSession(route.proxy);
  if (!session) return std::unexpected(session.error());
  if (!WinHttpSetTimeouts(session->get(), 0, timeoutMillis(httpRequest.connectTimeout),
                          timeoutMillis(httpRequest.totalTimeout),
                          timeoutMillis(limits.headerWait))) {
    return base::fail(lastError("set http timeouts"));
  }
  const std::wstring& host = target->host;
  // Windows takes an IPv6 literal in its brackets; Wine resolves it only without them.
  base::Result<HttpResponse> response = exchange(
      session->get(), target->ipv6Literal ? L"[" + host + L"]" : host, route, httpRequest, limits);
  if (!response && target->ipv6Literal && failedToResolve(response.error())) {
    response = exchange(session->get(), host, route, httpRequest, limits);
  }
  return response;
}

}  // namespace tarnview::platform
