/*
 * Emits the record through the caller's writer, where the order of the calls is the order of the
 * output. Empty strings are still written, so the same keys appear for each record; only the
 * address list changes its form.
 */
#include "collectors/host/sys_info_json.h"

namespace tarnview::collectors {

void writeSysInfo(base::json::Writer& writer, const SysInfo& info) {
  writer.beginObject();
  writer.key("hostname").string(info.Hostname);
  writer.key("os").string(info.OS);
  writer.key("os_version").string(info.OSVersion);
  writer.key("arch").string(info.Arch);
  writer.key("serial").string(info.Serial);
  writer.key("model").string(info.Model);
  writer.key("username").string(info.ConsoleUser);
  writer.key("ips");
  if (info.IPs.empty()) {
    writer.null();
  } else {
    writer.beginArray();
    for (const std::string& ip : info.IPs) writer.string(ip);
    writer.endArray();
  }
  writer.endObject();
}

}  // namespace tarnview::collectors
