#pragma once

#include <cstddef>
#include <vector>

#include "collectors/process/process.h"

namespace tarnview::collectors {

// The bytes of a command line kept. Windows caps its own at 32,767 characters; on Linux a user's
// process can carry megabytes, which no rule needs and every scan would copy.
inline constexpr std::size_t kCommandLineBytes = 64 << 10;

// Cuts every command line longer than kCommandLineBytes to its first bytes, never inside a
// character, and logs which processes were cut. The records say nothing else of it.
void boundCommandLines(std::vector<Process>& processes);

}  // namespace tarnview::collectors
