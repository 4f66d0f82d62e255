#pragma once

#include <string>

namespace tarnview::config {

// Where the configuration lives; tests point these at scratch places so that they never touch
// the machine's own state directory or policy.
struct Locations {
  std::string stateDir;  // holds config.json
  std::string policy;    // the policy key below HKEY_LOCAL_MACHINE, or the policy file
};

// The machine's own: the default state directory and policy location, as of this call.
Locations machineLocations();

}  // namespace tarnview::config
