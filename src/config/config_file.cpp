/*
 * Translates between Config records and the JSON text of config.json, and puts that text on disk.
 * Reading runs the field table through the JSON decoder. Writing makes the directory, encodes in
 * memory and then replaces the file, stopping at the first step that fails. Reading knows eight
 * members, while writing emits three of them.
 */
#include "config/config_file.h"

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "platform/files/directory_creation.h"
#include "platform/files/path.h"
#include "platform/state_protection/state_files.h"

namespace tarnview::config {
namespace {

// StateDir, LogDir and Source have no member here, so a file cannot set them.
void bindConfigFile(base::json::Fields& f, Config& c) {
  f.field("server_url", c.ServerURL);
  f.field("enrollment_token", c.EnrollmentToken);
  f.field("group", c.Group);
  f.field("heartbeat_minutes", c.HeartbeatMinutes);
  f.field("full_scan_minutes", c.FullScanMinutes);
  f.field("exclude_paths", c.ExcludePaths);
  f.field("disable_file_scan", c.DisableFileScan);
  f.field("proxy_url", c.ProxyURL);
}

}  // namespace

base::Result<Config> decodeConfigFile(std::string_view text) {
  return base::json::decode<Config>(text, bindConfigFile);
}

base::Result<std::string> encodeConfigFile(const Config& config) {
  base::json::Writer writer(base::json::Style::Indented);
  writer.beginObject()
      .key("enrollment_token")
      .string(config.EnrollmentToken)
      .key("group")
      .string(config.Group)
      .key("server_url")
      .string(config.ServerURL)
      .endObject();
  return writer.finish();
}

base::Status WriteConfigFile(const std::string& path, const Config& config) {
  if (base::Status made = platform::createDirectories(platform::directoryOf(path), 0755); !made) {
    return made;
  }
  base::Result<std::string> bytes = encodeConfigFile(config);
  // Encoding comes before the write, so a failure here leaves an existing file untouched.
  if (!bytes) return base::fail(bytes.error());
  return platform::writeStateFileAtomic(path, *bytes, 0600);
}

}  // namespace tarnview::config
