/*
 * Fills the Windows facts from the system's records and falls back to the query, bounded by the
 * deadline, only when those fail. If both fail, applyPlatformFacts is not called and info stays
 * untouched.
 */
#include "collectors/host/host_query_windows.h"
#include "collectors/host/host_records_windows.h"
#include "collectors/host/platform_facts.h"
#include "collectors/host/sys_info_collector.h"

namespace tarnview::collectors {

std::string hostArch() { return "amd64"; }

void platformInfo(std::chrono::steady_clock::time_point deadline, SysInfo& info) {
  if (const base::Result<HostRecords> records = hostRecordsFromSystem()) {
    applyPlatformFacts(platformFactsOf(*records), info);
  } else if (const std::optional<PlatformFacts> facts = platformFactsFromQuery(deadline)) {
    applyPlatformFacts(*facts, info);
  }
}

}  // namespace tarnview::collectors
