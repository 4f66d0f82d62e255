#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json/json_value.h"
#include "collectors/host/sys_info.h"
#include "collectors/network/listener.h"
#include "rules/scan_result.h"

namespace tarnview::agent {

// The document the console receives after every scan: metadata only, keys in sorted order.
base::json::Value buildReport(const rules::ScanResult& result, std::string_view rulesVersion,
                              const collectors::SysInfo& sys);

// "port/process" for the first 25 listeners on unprivileged ports, in the given order.
std::vector<std::string> summarizeListeners(const std::vector<collectors::Listener>& listeners);

}  // namespace tarnview::agent
