/*
 * Declares the inventory source that answers from the running machine. Its methods override
 * InventorySource, so code written against that interface can use this class or another source.
 */
#pragma once

#include "rules/inventory_source.h"

namespace tarnview::rules {

// The machine's own collectors.
class SystemInventory : public InventorySource {
 public:
  std::vector<collectors::Process> processes() override;
  std::vector<collectors::Listener> listeners() override;
  MagicWalkOutcome walkMagic(const std::vector<collectors::MagicRule>& rules,
                             const std::vector<std::string>& homes,
                             const std::vector<std::string>& excludePaths,
                             std::chrono::nanoseconds budget) override;
};

}  // namespace tarnview::rules
