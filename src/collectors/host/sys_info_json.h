#pragma once

#include "base/json/json_writer.h"
#include "collectors/host/sys_info.h"

namespace tarnview::collectors {

// Writes the record as the JSON object that reports and the scan output carry: "hostname",
// "os", "os_version", "arch", "serial", "model", "username", "ips" in that order, no
// addresses as null. The user homes are never written.
void writeSysInfo(base::json::Writer& writer, const SysInfo& info);

}  // namespace tarnview::collectors
