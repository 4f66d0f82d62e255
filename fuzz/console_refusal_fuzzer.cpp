// The console's refusals, any status but 200, as the client turns them into an error and the
// daemon reads it: the excerpt of the body the error shows, the revocation it may announce and
// the back-off a 429 asks for. The input's first line is the status, the rest the body.
#include <algorithm>
#include <charconv>
#include <string>

#include "agent/daemon/retry_backoff.h"
#include "base/unicode/unicode.h"
#include "canned_console.h"
#include "transport/http_error.h"

namespace {

// Bytes of 0x80 and up fail whether char is signed or not: they compare as below 32 or above 126.
// Empty text passes.
bool printableAscii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= 32 && c <= 126; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  using std::chrono::minutes;
  // Static because the shared client's send function keeps a reference to the answer passed on the
  // first call; a plain local would leave it dangling on the next input.
  static fuzz::CannedAnswer answer;
  transport::Client& client = fuzz::enrolledClientAnswering(answer);
  const std::string_view text = fuzz::textOf(data, size);
  // Without a newline, find gives npos and the whole input becomes the status line.
  const std::size_t lineEnd = std::min(text.find('\n'), text.size());
  const std::string_view statusLine = text.substr(0, lineEnd);
  int status = 0;
  const auto [end, error] =
      std::from_chars(statusLine.data(), statusLine.data() + statusLine.size(), status);
  // The end check turns down trailing characters, as in "403x", and the range check turns down
  // negative numbers, which from_chars accepts.
  if (error != std::errc() || end != statusLine.data() + statusLine.size() || status < 100 ||
      status > 999 || status == 200) {
    return 0;
  }
  answer.status = status;
  // The clamp keeps substr in range: for the input "429", lineEnd + 1 is 4 but the size is 3, so
  // the body is empty.
  answer.body = text.substr(std::min(lineEnd + 1, text.size()));

  base::Result<base::json::Value> decoded = client.Post("/v1/report", base::json::Value());
  fuzz::expect(!decoded, "a refusal is an error");
  const transport::HTTPError* refusal = decoded.error().find<transport::HTTPError>();
  fuzz::expect(refusal != nullptr && refusal->Status == status,
               "the error carries the console's status");

  const std::string& excerpt = refusal->Body;
  const bool cut = excerpt.ends_with("\u2026");
  // The ellipsis takes three bytes in UTF-8, so a cut excerpt is 163 bytes long, 160 of them kept.
  const std::string_view kept = std::string_view(excerpt).substr(0, excerpt.size() - (cut ? 3 : 0));
  fuzz::expect(cut ? kept.size() == 160 : kept.size() <= 160,
               "the excerpt holds at most 160 characters, and all 160 when cut");
  fuzz::expect(printableAscii(kept), "the excerpt is printable ASCII");
  fuzz::expect(!kept.starts_with(' ') && (cut || !kept.ends_with(' ')), "the excerpt is trimmed");
  const std::string_view said = base::unicode::trimSpace(answer.body);
  if (said.size() <= 160 && printableAscii(said)) {
    fuzz::expect(excerpt == said, "a short plain answer is shown as the console wrote it");
  }

  // Checked one way only, and against the whole body, since the excerpt may end before the phrase.
  fuzz::expect(!refusal->Revoked() ||
                   (status == 403 && answer.body.find("device revoked") != std::string::npos),
               "only a 403 that says so revokes the device");

  const std::int64_t retryAfter = refusal->RetryAfterSeconds();
  fuzz::expect(retryAfter >= 0, "the console's retry delay is never negative");
  fuzz::expect(retryAfter == 0 || excerpt.find(std::to_string(retryAfter)) != std::string::npos,
               "a retry delay is one the console wrote");
  // Called whatever the status, so the bounds must hold even for a refusal with no delay.
  const minutes backoff = agent::backoffAfterRateLimit(*refusal);
  fuzz::expect(backoff >= minutes(1) && backoff <= minutes(5),
               "the back-off after a 429 is 1 to 5 minutes");
  return 0;
}
