#include "rules/system_inventory.h"

#include "collectors/listeners.h"
#include "collectors/processes.h"

namespace tarnview::rules {

// Each collector replaces its empty answer here as it is built.

std::vector<collectors::Process> SystemInventory::processes() {
  return collectors::CollectProcesses();
}

std::vector<collectors::Listener> SystemInventory::listeners() {
  return collectors::CollectListeners();
}

MagicWalkOutcome SystemInventory::walkMagic(const std::vector<collectors::MagicRule>&,
                                            const std::vector<std::string>&,
                                            const std::vector<std::string>&,
                                            std::chrono::nanoseconds) {
  return {};
}

}  // namespace tarnview::rules
