// status.json as the setup reads it while it waits for the daemon's first report: a text that
// is not a whole JSON object never counts as a report, a report that got through shows no
// error, and the error the daemon writes is read back as written.
#include <optional>

#include "agent/install/first_report_wait.h"
#include "agent/status_file.h"
#include "base/json/json_reader.h"
#include "base/unicode/utf8.h"
#include "fuzz_expect.h"

using namespace tarnview;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::textOf(data, size);

  const std::optional<agent::FirstReport> seen = agent::firstReportIn(text);
  if (seen && seen->reported) {
    base::Result<base::json::Value> whole = base::json::parse(text);
    fuzz::expect(whole && whole->object() != nullptr, "only a whole JSON object tells of a report");
    fuzz::expect(seen->lastError.empty(), "a report that got through shows no error");
  }

  agent::StatusRecord status;
  status.Version = std::string(text);
  status.LastScanKind = std::string(text);
  status.LastError = std::string(text);
  const std::optional<agent::FirstReport> written = agent::firstReportIn(agent::statusJson(status));
  fuzz::expect(written && !written->reported && written->lastError == base::utf8::sanitize(text),
               "the daemon's error reads back as written");
  return 0;
}
