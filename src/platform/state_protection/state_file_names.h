#pragma once

#include <string_view>

// The agent's own entries in its state directory.
namespace tarnview::platform {

inline constexpr std::string_view kConfigFileName = "config.json";
inline constexpr std::string_view kDeviceKeyFileName = "device.key";
inline constexpr std::string_view kDeviceFileName = "device.json";  // the enrolled identity
// The cached rule pack: its text exactly as downloaded, and its Ed25519 signature in padded
// standard Base64 followed by one line feed.
inline constexpr std::string_view kRulesFileName = "rules.json";
inline constexpr std::string_view kRulesSignatureFileName = "rules.sig";
inline constexpr std::string_view kStatusFileName = "status.json";
inline constexpr std::string_view kLogDirName = "logs";
inline constexpr std::string_view kLogFileName = "agent.log";

}  // namespace tarnview::platform
