#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "collectors/host/sys_info.h"

namespace tarnview::collectors {

// The facts about the machine that the system's own records give, beyond its name and
// addresses.
struct PlatformFacts {
  std::string OSVersion;
  std::string Model;
  std::string Serial;
  std::string ConsoleUser;
};

// The records the facts are made of, as the system's management query names them.
struct HostRecords {
  std::string Caption;  // "Microsoft Windows 11 Pro"
  std::string Version;  // "10.0.22631"
  std::string Model;    // maker and model, joined by a space
  std::string Serial;
  std::string User;  // the console user, "DOMAIN\user"
};

// The facts the records give: the caption without "Microsoft " and the version, trimmed; the
// model and serial trimmed; the user without its domain.
PlatformFacts platformFactsOf(const HostRecords& records);

// The caption of the registry's product name as the management query gives it: the registry
// still says "Windows 10" on Windows 11 (build 22000 and later).
std::string windowsCaption(std::string_view productName, unsigned long build);

// The facts in the JSON object that the Windows host query prints (members "caption",
// "version", "model", "serial", "user"); nullopt when the output is not such an object.
std::optional<PlatformFacts> platformFactsFromQueryOutput(std::string_view output);

// Puts the facts into their fields of the record.
void applyPlatformFacts(const PlatformFacts& facts, SysInfo& info);

}  // namespace tarnview::collectors
