#pragma once

#include <cstdio>
#include <optional>

namespace tarnview::platform {

// True when `stream` writes to a terminal that a person watches (a console on Windows), not to
// a file or a pipe.
bool isTerminal(std::FILE* stream);

// The width in columns of the terminal `stream` writes to, when it can be read.
std::optional<int> terminalColumns(std::FILE* stream);

}  // namespace tarnview::platform
