#pragma once

#include "config/config.h"
#include "config/locations.h"

// The enrollment token is needed only until the device has enrolled: a token from the machine
// policy moves into the protected state directory, and after enrollment it is removed from
// config.json and the policy.
namespace tarnview::config {

// When the policy was the last source merged and supplied a token: writes the configuration
// to the state directory's config.json and, only once that succeeded, removes the token from
// the policy, so that it is never lost in between. Failures are ignored.
void StashPolicyToken(const Config& config);
void stashPolicyTokenAt(const Config& config, const Locations& locations);

// Removes the member named exactly "enrollment_token" from each config.json, keeping the other
// members, then removes the token from the policy. Failures are ignored.
void ClearEnrollmentToken();
void clearEnrollmentTokenAt(const Locations& locations);

}  // namespace tarnview::config
