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

// The facts in the JSON object that the Windows host query prints (members "caption",
// "version", "model", "serial", "user"); nullopt when the output is not such an object.
std::optional<PlatformFacts> platformFactsFromQueryOutput(std::string_view output);

// Puts the facts into their fields of the record.
void applyPlatformFacts(const PlatformFacts& facts, SysInfo& info);

}  // namespace tarnview::collectors
