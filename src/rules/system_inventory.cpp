#include "rules/system_inventory.h"

#include "collectors/listeners.h"
#include "collectors/magic_walk.h"
#include "collectors/processes.h"

namespace tarnview::rules {

std::vector<collectors::Process> SystemInventory::processes() {
  return collectors::CollectProcesses();
}

std::vector<collectors::Listener> SystemInventory::listeners() {
  return collectors::CollectListeners();
}

MagicWalkOutcome SystemInventory::walkMagic(const std::vector<collectors::MagicRule>& rules,
                                            const std::vector<std::string>& homes,
                                            const std::vector<std::string>& excludePaths,
                                            std::chrono::nanoseconds budget) {
  collectors::MagicWalkResult walk = collectors::WalkMagic(rules, homes, excludePaths, budget);
  return {std::move(walk.hits), walk.stats};
}

}  // namespace tarnview::rules
