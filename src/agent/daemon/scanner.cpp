#include "agent/daemon/scanner.h"

#include "agent/system_inventory.h"
#include "collectors/host/sys_info_collector.h"

namespace tarnview::agent {

collectors::SysInfo SystemScanner::CollectSysInfo() { return collectors::CollectSysInfo(); }

rules::ScanResult SystemScanner::Evaluate(const rules::Pack& pack,
                                          const rules::EvalOptions& options,
                                          const collectors::SysInfo& sys) {
  agent::SystemInventory inventory;
  return rules::Evaluate(pack, options, sys, rules::EvalEnvironment{inventory});
}

}  // namespace tarnview::agent
