#include "agent/daemon/scanner.h"

#include "collectors/sys_info_collector.h"
#include "rules/system_inventory.h"

namespace tarnview::agent {

collectors::SysInfo SystemScanner::CollectSysInfo() { return collectors::CollectSysInfo(); }

rules::ScanResult SystemScanner::Evaluate(const rules::Pack& pack,
                                          const rules::EvalOptions& options,
                                          const collectors::SysInfo& sys) {
  rules::SystemInventory inventory;
  return rules::Evaluate(pack, options, sys, rules::EvalEnvironment{inventory});
}

}  // namespace tarnview::agent
