#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "base/gunzip.h"
#include "base/unicode.h"
#include "platform/http_client.h"

namespace tarnview::platform {
namespace {

using Clock = std::chrono::steady_clock;

// The longest the transfer loop sleeps, so the response-header deadline is noticed in time.
constexpr std::chrono::milliseconds kMaxPollWait{25};

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using UniqueEasy = std::unique_ptr<CURL, EasyDeleter>;
using UniqueMulti = std::unique_ptr<CURLM, MultiDeleter>;
using UniqueHeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// An easy handle attached to a multi handle for as long as this object lives.
class AttachedTransfer {
 public:
  AttachedTransfer(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {
    attached_ = curl_multi_add_handle(multi, easy) == CURLM_OK;
  }
  ~AttachedTransfer() {
    if (attached_) curl_multi_remove_handle(multi_, easy_);
  }
  AttachedTransfer(const AttachedTransfer&) = delete;
  AttachedTransfer& operator=(const AttachedTransfer&) = delete;
  bool attached() const { return attached_; }

 private:
  CURLM* multi_;
  CURL* easy_;
  bool attached_ = false;
};

// What the callbacks gather during one transfer.
struct TransferState {
  CURL* easy = nullptr;
  std::size_t bodyLimit = 0;
  bool acceptGzip = false;
  std::string body;
  std::vector<HttpHeader> headers;
  bool headersDone = false;
  bool bodyStarted = false;
  // Set when the body is gzip: decoded here rather than by libcurl, the same way on every
  // platform (several members in a row, the limit applied to the decoded body).
  std::optional<base::Gunzip> gunzip;
};

bool gzipEncoded(const std::vector<HttpHeader>& headers) {
  for (const HttpHeader& header : headers) {
    if (base::unicode::equalFold(header.name, "Content-Encoding")) {
      return base::unicode::equalFold(header.value, "gzip");
    }
  }
  return false;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<TransferState*>(user);
  const std::size_t offered = size * count;
  if (!state->bodyStarted) {
    state->bodyStarted = true;
    if (state->acceptGzip && gzipEncoded(state->headers)) state->gunzip.emplace(state->bodyLimit);
  }
  if (state->gunzip) return state->gunzip->feed(std::string_view(data, offered)) ? offered : 0;
  const std::size_t room = state->bodyLimit - state->body.size();
  const std::size_t taken = std::min(offered, room);
  state->body.append(data, taken);
  return taken;  // less than offered stops the transfer
}

// The blank line that ends a final (not 1xx) response's headers.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<TransferState*>(user);
  const std::string_view line(data, size * count);
  // Each response, an interim one included, starts with its status line.
  if (line.starts_with("HTTP/")) state->headers.clear();
  appendHeaderLines(line, state->headers);
  if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(state->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 100 || status >= 200) state->headersDone = true;
  }
  return size * count;
}

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long millis(std::chrono::milliseconds duration) { return static_cast<long>(duration.count()); }

base::Result<UniqueHeaderList> headerList(const HttpRequest& request) {
  std::vector<std::string> lines;
  for (const HttpHeader& header : request.headers) {
    lines.push_back(header.name + ": " + header.value);
  }
  // Asked for as a plain header, not through libcurl, so that libcurl hands the body over as it
  // came and onBody decodes it.
  if (request.acceptGzip) lines.push_back("Accept-Encoding: gzip");
  UniqueHeaderList list;
  for (const std::string& line : lines) {
    curl_slist* extended = curl_slist_append(list.get(), line.c_str());
    if (extended == nullptr) {
      return base::fail("add request header " + line.substr(0, line.find(':')) + ": out of memory");
    }
    list.release();  // the same list, now one longer
    list.reset(extended);
  }
  return list;
}

void configureProxy(CURL* easy, const std::optional<ProxyServer>& proxy) {
  if (!proxy) {
    // An empty proxy overrides the environment's; "*" also keeps every host off any proxy.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    return;
  }
  // The choice is made already: libcurl must not apply NO_PROXY again.
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy->url.c_str());
  if (proxy->hasCredentials) {
    curl_easy_setopt(easy, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxy->username.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxy->password.c_str());
  }
}

void configure(CURL* easy, const HttpRequest& request, TransferState& state,
               const curl_slist* headers, char* errorText) {
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (!request.body.empty()) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, millis(request.connectTimeout));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, millis(request.totalTimeout));
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                   request.allowHttp2 ? CURL_HTTP_VERSION_2TLS : CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state);
}

// Once the request has gone out, the headers must follow within the timeout. libcurl has no
// such setting, so the transfer loop checks it.
bool headersOverdue(const HttpRequest& request, const TransferState& state,
                    Clock::time_point start) {
  if (request.responseHeaderTimeout.count() == 0 || state.headersDone) return false;
  curl_off_t sentAfterMicros = 0;
  curl_easy_getinfo(state.easy, CURLINFO_PRETRANSFER_TIME_T, &sentAfterMicros);
  if (sentAfterMicros == 0) return false;
  return Clock::now() >=
         start + std::chrono::microseconds(sentAfterMicros) + request.responseHeaderTimeout;
}

std::string curlErrorText(CURLcode code, const char* detail) {
  return detail[0] != '\0' ? std::string(detail) : std::string(curl_easy_strerror(code));
}

// Runs the transfer to its end; the result is libcurl's, or nullopt when the response
// headers were overdue.
base::Result<std::optional<CURLcode>> runTransfer(CURLM* multi, const HttpRequest& request,
                                                  const TransferState& state) {
  const Clock::time_point start = Clock::now();
  for (;;) {
    int running = 0;
    if (CURLMcode code = curl_multi_perform(multi, &running); code != CURLM_OK) {
      return base::fail(std::string("transfer: ") + curl_multi_strerror(code));
    }
    if (running == 0) break;
    if (headersOverdue(request, state, start)) return std::optional<CURLcode>();
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(kMaxPollWait.count()), nullptr);
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE) return std::optional<CURLcode>(message->data.result);
  }
  return base::fail("transfer: ended without a result");
}

}  // namespace

base::Result<HttpResponse> sendHttpRequest(const HttpRequest& request) {
  initCurlOnce();
  UniqueEasy easy(curl_easy_init());
  UniqueMulti multi(curl_multi_init());
  if (!easy || !multi) return base::fail("start http transfer: libcurl could not be set up");
  base::Result<UniqueHeaderList> headers = headerList(request);
  if (!headers) return std::unexpected(headers.error());

  base::Result<std::optional<ProxyServer>> proxy = proxyServerFor(request);
  if (!proxy) return std::unexpected(proxy.error());

  TransferState state{easy.get(), request.bodyLimit, request.acceptGzip};
  char errorText[CURL_ERROR_SIZE] = {};
  configure(easy.get(), request, state, headers->get(), errorText);
  configureProxy(easy.get(), *proxy);
  AttachedTransfer transfer(multi.get(), easy.get());
  if (!transfer.attached()) return base::fail("start http transfer: libcurl refused the handle");

  base::Result<std::optional<CURLcode>> outcome = runTransfer(multi.get(), request, state);
  if (!outcome) return std::unexpected(outcome.error());
  if (!outcome->has_value()) return base::fail("timeout awaiting response headers");
  const CURLcode code = **outcome;
  // Once the headers are in, a failure while reading the body only ends the body.
  if (code != CURLE_OK && !state.headersDone) return base::fail(curlErrorText(code, errorText));

  long status = 0;
  curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
  std::string body = state.gunzip ? state.gunzip->takeDecoded() : std::move(state.body);
  return HttpResponse{static_cast<int>(status), std::move(body), std::move(state.headers)};
}

}  // namespace tarnview::platform
