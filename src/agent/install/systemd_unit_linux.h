#pragma once

#include <string_view>

// The systemd unit the agent runs as on Linux and the places install puts it and the program.
namespace tarnview::agent {

inline constexpr std::string_view kUnitName = "tarnview.service";
inline constexpr std::string_view kUnitFilePath = "/etc/systemd/system/tarnview.service";
// Where the Debian package puts the same unit.
inline constexpr std::string_view kPackagedUnitFilePath = "/lib/systemd/system/tarnview.service";
inline constexpr std::string_view kLinuxInstallDir = "/opt/tarnview";
// The unit's ExecStart runs this file with "run".
inline constexpr std::string_view kLinuxInstalledExe = "/opt/tarnview/tarnview";

// The unit file's text exactly as in packaging/linux/tarnview.service, compiled in.
std::string_view systemdUnitText();

}  // namespace tarnview::agent
