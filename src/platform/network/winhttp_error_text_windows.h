#pragma once

#include <string>

namespace tarnview::platform {

// A WinHTTP error code as a person reads it: winhttp.dll's own text where the system has it,
// otherwise the agent's words for the codes it can meet, then the number, "(WinHTTP error
// 12029)"; the number alone for a code neither knows.
std::string winhttpErrorText(unsigned long code);

}  // namespace tarnview::platform
