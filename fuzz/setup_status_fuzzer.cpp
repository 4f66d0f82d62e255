// status.json as the setup reads it while it waits for the daemon's first report: a file that
// is not a whole JSON object never counts as a report, a report that got through shows no
// error, and the error the daemon writes is read back as written.
#include <chrono>

#include "agent/install/first_report_wait.h"
#include "agent/status_file.h"
#include "base/json/json_reader.h"
#include "base/unicode/utf8.h"
#include "canned_console.h"
#include "platform/files/path.h"
#include "platform/files/whole_file.h"

namespace {

using namespace tarnview;

// Time passes only while the setup waits, so each wait looks at the file once.
class WaitingClock : public agent::DaemonClock {
 public:
  TimePoint now() override { return now_; }
  bool waitUnlessStopped(std::chrono::nanoseconds duration, const base::OneShotEvent&) override {
    now_ += duration;
    return false;
  }

 private:
  TimePoint now_;
};

agent::FirstReport lookOnce(const std::string& stateDir) {
  WaitingClock clock;
  return agent::waitForFirstReport(std::chrono::nanoseconds(1), clock, stateDir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchStateDir stateDir;
  const std::string statusFile = platform::joinPath(stateDir.path(), agent::kStatusFileName);
  const std::string_view text = fuzz::textOf(data, size);

  fuzz::expect(platform::writeFile(statusFile, text, 0640).has_value(),
               "status.json can be written");
  const agent::FirstReport seen = lookOnce(stateDir.path());
  if (seen.reported) {
    base::Result<base::json::Value> whole = base::json::parse(text);
    fuzz::expect(whole && whole->object() != nullptr, "only a whole JSON object tells of a report");
    fuzz::expect(seen.lastError.empty(), "a report that got through shows no error");
  }

  agent::StatusRecord status;
  status.Version = std::string(text);
  status.LastScanKind = std::string(text);
  status.LastError = std::string(text);
  agent::writeStatus(stateDir.path(), status);
  const agent::FirstReport written = lookOnce(stateDir.path());
  fuzz::expect(!written.reported && written.lastError == base::utf8::sanitize(text),
               "the daemon's error reads back as written");
  return 0;
}
