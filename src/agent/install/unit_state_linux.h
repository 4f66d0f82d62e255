#pragma once

#include <string>
#include <string_view>

namespace tarnview::agent {

// The properties serviceStateWord reads, as `systemctl show -p` takes them.
inline constexpr std::string_view kUnitStateProperties = "LoadState,ActiveState,SubState";

// The status command's word for a unit from the output of `systemctl show -p
// LoadState,ActiveState,SubState`: "not installed" for a unit systemd does not know, "running",
// "stopped" (also while waiting to restart after a failure), "starting", "stopping",
// "installed" when the output says nothing of the state, "state <ActiveState>" for any other.
std::string serviceStateWord(std::string_view showOutput);

}  // namespace tarnview::agent
