#pragma once

#include <string_view>

namespace tarnview::agent {

// The one source of the agent's version text.
inline constexpr std::string_view agentVersion = "0.4.5";

}  // namespace tarnview::agent
