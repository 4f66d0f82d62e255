#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "collectors/process/process.h"
#include "rules/pack.h"

namespace tarnview::rules {

// One evidence line per running process that the rule recognises, in the order of the list.
// A process known only by a generic name ("python", "server", ...) must also show one of the
// rule's hints in its command line or executable path.
std::vector<std::string> matchProcess(const std::vector<collectors::Process>& processes,
                                      const Match& match);

// Whether a process name is the rule name, or the rule name continued by ".", "-", "_" or a
// digit ("python" matches "python3.11"), without regard to letter case.
bool nameMatches(std::string_view processName, std::string_view ruleName);

// Whether the name is one that many unrelated programs share.
bool isGenericName(std::string_view processName);

// The first non-empty hint that the command line contains, without regard to letter case,
// as the rule writes it but trimmed; empty when none is found.
std::string matchedHint(std::string_view commandLine, const std::vector<std::string>& hints);

}  // namespace tarnview::rules
