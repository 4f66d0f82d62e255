#pragma once

#include "base/error.h"
#include "collectors/host/platform_facts.h"

namespace tarnview::collectors {

// The host's records from the system's own interfaces: the product name and version from the
// registry and the version call, maker, model and serial from the firmware's SMBIOS table, the
// user of the console session. An error when the operating system's name cannot be read; the
// other records are empty where they cannot be.
base::Result<HostRecords> hostRecordsFromSystem();

}  // namespace tarnview::collectors
