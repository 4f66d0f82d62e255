#pragma once

#include <string_view>

#include "base/error.h"

namespace tarnview::platform {

// The event source the install registers for the agent in the Application log.
inline constexpr char kEventSourceName[] = "Tarnview";

// Records an error event with the message under the agent's event source on Windows. Elsewhere
// there is no such log and nothing is done: the service manager keeps standard error instead.
base::Status reportErrorEvent(std::string_view message);

}  // namespace tarnview::platform
