#pragma once

#include <string_view>

namespace tarnview::config {

// The console a device reports to when no configuration names one.
inline constexpr std::string_view defaultServerURL = "https://console.tarnview.brindlework.com";

}  // namespace tarnview::config
