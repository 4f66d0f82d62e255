#pragma once

#include <chrono>
#include <string>

#include "collectors/host/sys_info.h"
#include "collectors/host/user_homes.h"
#include "collectors/network/local_addresses.h"

namespace tarnview::collectors {

// The machine's facts and its users' homes. Each source that fails leaves its fields empty.
SysInfo CollectSysInfo();

// Fills the operating system version, model, serial number and console user from the system's
// own records; leaves them as they are when those cannot be read by the deadline.
void platformInfo(std::chrono::steady_clock::time_point deadline, SysInfo& info);

// The processor architecture in the spelling reports use ("amd64").
std::string hostArch();

}  // namespace tarnview::collectors
