#pragma once

#include <string>

#include "agent/daemon/console_link.h"
#include "agent/daemon/pack_store.h"
#include "base/logger.h"
#include "rules/rule_store.h"

namespace tarnview::agent {

// Asks the console for its rule pack and, when it is another version whose signature verifies,
// stores it and makes it the pack in use. Every failure is one log line; the pack in use stays.
void refreshRules(ConsoleLink& console, const PackStore& store, const std::string& stateDir,
                  rules::LoadedPack& inUse, base::Logger& log);

}  // namespace tarnview::agent
