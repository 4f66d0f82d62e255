#include "rules/inventory.h"

namespace tarnview::rules {

Inventory::Inventory(InventorySource& source, std::vector<std::string> homes)
    : source_(source),
      homes_(std::move(homes)),
      processes_(source.processes()),
      listeners_(source.listeners()),
      prober_(source.newHTTPProber()) {}

}  // namespace tarnview::rules
