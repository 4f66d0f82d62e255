#pragma once

#include <ostream>
#include <string_view>

namespace tarnview::agent {

// For a command word that this build accepts but cannot carry out yet: says so on err and
// returns exit code 1.
int reportUnbuilt(std::string_view command, std::ostream& err);

}  // namespace tarnview::agent
