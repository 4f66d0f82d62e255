/*
 * Pairs the platform's default state directory with its default policy location.
 */
#include "config/locations.h"

#include "config/policy.h"
#include "config/state_dirs.h"

namespace tarnview::config {

Locations machineLocations() { return {defaultStateDir(), defaultPolicyLocation()}; }

}  // namespace tarnview::config
