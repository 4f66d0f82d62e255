#include "agent/status_file.h"

#include <chrono>

#include "base/json/json_writer.h"
#include "platform/files/path.h"
#include "platform/state_protection/state_files.h"
#include "platform/state_protection/state_file_names.h"

namespace tarnview::agent {

std::string statusJson(const StatusRecord& status) {
  base::json::Writer writer(base::json::Style::Indented);
  writer.beginObject();
  writer.key("version").string(status.Version);
  writer.key("device_id").string(status.DeviceID);
  writer.key("server_url").string(status.ServerURL);
  writer.key("config_source").string(status.ConfigSource);
  writer.key("rules_version").string(status.RulesVersion);
  writer.key("last_scan").string(base::formatTime(status.LastScan));
  writer.key("last_scan_kind").string(status.LastScanKind);
  writer.key("last_report_ok").boolean(status.LastReportOK);
  if (!status.LastError.empty()) writer.key("last_error").string(status.LastError);
  writer.key("device_confidence").string(status.Confidence);
  writer.key("open_detections").integer(status.OpenDetection);
  writer.key("updated_at").string(base::formatTime(status.UpdatedAt));
  writer.endObject();
  // Only strings, integers and a boolean: nothing here can make the writer fail.
  return writer.finish().value_or("");
}

void writeStatus(const std::string& stateDir, StatusRecord status) {
  status.UpdatedAt = base::TimePoint::fromUtc(
      std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
  (void)platform::writeStateFile(platform::joinPath(stateDir, platform::kStatusFileName), statusJson(status),
                            0640);
}

}  // namespace tarnview::agent
