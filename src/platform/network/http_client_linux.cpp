#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/gunzip.h"
#include "base/unicode/unicode.h"
#include "platform/network/http_client.h"

namespace tarnview::platform {
namespace {

using Clock = std::chrono::steady_clock;

// The longest the transfer loop sleeps, so the response-header deadline is noticed in time.
constexpr std::chrono::milliseconds kMaxPollWait{25};

// libcurl is opened at the first request instead of being linked: it brings some thirty
// libraries (TLS, LDAP, Kerberos, SSH, ...) whose loading would cost every start of the agent,
// though most runs send no request.
constexpr const char* kCurlLibraryName = "libcurl.so.4";

// The libcurl functions this client calls.
struct CurlLibrary {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_strerror) multi_strerror;
};

template <class Function>
bool resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

base::Error curlLoadError() {
  const char* detail = ::dlerror();
  return base::Error(std::string("libcurl (") + kCurlLibraryName +
                     ") could not be loaded: " + (detail != nullptr ? detail : "unknown error"));
}

// The library stays loaded for the life of the process, as a linked one would: a transfer on
// another thread may still be running while the process exits.
base::Result<CurlLibrary> openCurlLibrary() {
  void* library = ::dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::unexpected(curlLoadError());
  CurlLibrary curl{};
  const bool resolved = resolve(library, "curl_global_init", curl.global_init) &&
                        resolve(library, "curl_slist_append", curl.slist_append) &&
                        resolve(library, "curl_slist_free_all", curl.slist_free_all) &&
                        resolve(library, "curl_easy_init", curl.easy_init) &&
                        resolve(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                        resolve(library, "curl_easy_setopt", curl.easy_setopt) &&
                        resolve(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                        resolve(library, "curl_easy_strerror", curl.easy_strerror) &&
                        resolve(library, "curl_multi_init", curl.multi_init) &&
                        resolve(library, "curl_multi_cleanup", curl.multi_cleanup) &&
                        resolve(library, "curl_multi_add_handle", curl.multi_add_handle) &&
                        resolve(library, "curl_multi_remove_handle", curl.multi_remove_handle) &&
                        resolve(library, "curl_multi_perform", curl.multi_perform) &&
                        resolve(library, "curl_multi_poll", curl.multi_poll) &&
                        resolve(library, "curl_multi_info_read", curl.multi_info_read) &&
                        resolve(library, "curl_multi_strerror", curl.multi_strerror);
  if (!resolved) return std::unexpected(curlLoadError());
  if (const CURLcode code = curl.global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    return base::fail(std::string("libcurl could not be initialised: ") + curl.easy_strerror(code));
  }
  return curl;
}

// Opened once, by the first request; later requests share the outcome.
const base::Result<CurlLibrary>& loadedCurlLibrary() {
  static const base::Result<CurlLibrary> loaded = openCurlLibrary();
  return loaded;
}

// Only for code that runs after sendHttpRequest has loaded the library.
const CurlLibrary& curl() { return *loadedCurlLibrary(); }

struct EasyDeleter {
  void operator()(CURL* easy) const { curl().easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl().multi_cleanup(multi); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl().slist_free_all(list); }
};
using UniqueEasy = std::unique_ptr<CURL, EasyDeleter>;
using UniqueMulti = std::unique_ptr<CURLM, MultiDeleter>;
using UniqueHeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// An easy handle attached to a multi handle for as long as this object lives.
class AttachedTransfer {
 public:
  AttachedTransfer(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {
    attached_ = curl().multi_add_handle(multi, easy) == CURLM_OK;
  }
  ~AttachedTransfer() {
    if (attached_) curl().multi_remove_handle(multi_, easy_);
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
    curl().easy_getinfo(state->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 100 || status >= 200) state->headersDone = true;
  }
  return size * count;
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
    curl_slist* extended = curl().slist_append(list.get(), line.c_str());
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
    curl().easy_setopt(easy, CURLOPT_PROXY, "");
    curl().easy_setopt(easy, CURLOPT_NOPROXY, "*");
    return;
  }
  // The choice is made already: libcurl must not apply NO_PROXY again.
  curl().easy_setopt(easy, CURLOPT_NOPROXY, "");
  curl().easy_setopt(easy, CURLOPT_PROXY, proxy->url.c_str());
  if (proxy->hasCredentials) {
    curl().easy_setopt(easy, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
    curl().easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxy->username.c_str());
    curl().easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxy->password.c_str());
  }
}

void configure(CURL* easy, const HttpRequest& request, TransferState& state,
               const curl_slist* headers, char* errorText) {
  curl().easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (!request.body.empty()) {
    curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
    curl().easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
  }
  curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl().easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl().easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, millis(request.connectTimeout));
  curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, millis(request.totalTimeout));
  curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  curl().easy_setopt(easy, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
  curl().easy_setopt(easy, CURLOPT_HTTP_VERSION,
                     request.allowHttp2 ? CURL_HTTP_VERSION_2TLS : CURL_HTTP_VERSION_1_1);
  curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
  curl().easy_setopt(easy, CURLOPT_WRITEDATA, &state);
  curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
  curl().easy_setopt(easy, CURLOPT_HEADERDATA, &state);
}

// Once the request has gone out, the headers must follow within the timeout. libcurl has no
// such setting, so the transfer loop checks it.
bool headersOverdue(const HttpRequest& request, const TransferState& state,
                    Clock::time_point start) {
  if (request.responseHeaderTimeout.count() == 0 || state.headersDone) return false;
  curl_off_t sentAfterMicros = 0;
  curl().easy_getinfo(state.easy, CURLINFO_PRETRANSFER_TIME_T, &sentAfterMicros);
  if (sentAfterMicros == 0) return false;
  return Clock::now() >=
         start + std::chrono::microseconds(sentAfterMicros) + request.responseHeaderTimeout;
}

std::string curlErrorText(CURLcode code, const char* detail) {
  return detail[0] != '\0' ? std::string(detail) : std::string(curl().easy_strerror(code));
}

// Runs the transfer to its end; the result is libcurl's, or nullopt when the response
// headers were overdue.
base::Result<std::optional<CURLcode>> runTransfer(CURLM* multi, const HttpRequest& request,
                                                  const TransferState& state) {
  const Clock::time_point start = Clock::now();
  for (;;) {
    int running = 0;
    if (CURLMcode code = curl().multi_perform(multi, &running); code != CURLM_OK) {
      return base::fail(std::string("transfer: ") + curl().multi_strerror(code));
    }
    if (running == 0) break;
    if (headersOverdue(request, state, start)) return std::optional<CURLcode>();
    curl().multi_poll(multi, nullptr, 0, static_cast<int>(kMaxPollWait.count()), nullptr);
  }
  int queued = 0;
  while (CURLMsg* message = curl().multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE) return std::optional<CURLcode>(message->data.result);
  }
  return base::fail("transfer: ended without a result");
}

}  // namespace

std::jthread prepareHttpClient() {
  return std::jthread([] { loadedCurlLibrary(); });
}

base::Result<HttpResponse> sendHttpRequest(const HttpRequest& request) {
  if (const auto& library = loadedCurlLibrary(); !library) {
    return base::fail(base::Error::wrap("start http transfer", library.error()));
  }
  UniqueEasy easy(curl().easy_init());
  UniqueMulti multi(curl().multi_init());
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
  curl().easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
  // A body cut at the limit stops the transfer too, so only an untroubled one is whole.
  const bool complete = code == CURLE_OK && (!state.gunzip || state.gunzip->whole());
  std::string body = state.gunzip ? state.gunzip->takeDecoded() : std::move(state.body);
  return HttpResponse{static_cast<int>(status), std::move(body), std::move(state.headers),
                      complete};
}

}  // namespace tarnview::platform
