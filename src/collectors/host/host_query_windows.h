#pragma once

#include <chrono>
#include <optional>

#include "collectors/host/platform_facts.h"

namespace tarnview::collectors {

// The facts as a PowerShell query of the management classes gives them: the tool path, for when
// the system's own interfaces fail. Nothing when the query fails or prints something else.
std::optional<PlatformFacts> platformFactsFromQuery(std::chrono::steady_clock::time_point deadline);

}  // namespace tarnview::collectors
