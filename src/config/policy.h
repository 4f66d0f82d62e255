#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "config/config.h"

// The machine policy set by device management: the registry key
// HKEY_LOCAL_MACHINE\SOFTWARE\Brindlework\Tarnview on Windows, /etc/tarnview/policy.json on
// Linux, with the same value names on both.
namespace tarnview::config {

// The policy's values by name, each read as one kind; nullopt when the value is missing, of
// another kind or unreadable.
class PolicyValues {
 public:
  virtual ~PolicyValues() = default;
  virtual std::optional<std::string> text(const std::string& name) const = 0;
  virtual std::optional<std::uint64_t> integer(const std::string& name) const = 0;
  virtual std::optional<std::vector<std::string>> texts(const std::string& name) const = 0;
};

// The fields the values supply, or "registry key present but empty" when none counts as found.
base::Result<Config> policyFromValues(const PolicyValues& values);

// The error of a policy that is there but cannot be decoded or trusted, for isBrokenPolicy.
base::Error brokenPolicyError(std::string_view context, base::Error cause);
base::Error brokenPolicyError(std::string text);

// Where the policy lives on this platform: the key below HKEY_LOCAL_MACHINE, or the file.
std::string defaultPolicyLocation();

// The policy at location, or the error of opening it.
base::Result<Config> readPolicy(const std::string& location);

// True when readPolicy failed because the policy is there but cannot be decoded or trusted (a
// policy file that does not parse, or that someone other than root may change), not because
// there is none.
bool isBrokenPolicy(const base::Error& error);

// What Config::Source says of values from the policy: "registry" or "policy file".
std::string_view policySourceName();
// Where an administrator sets policy values, for messages: "MDM profile" or the policy file.
std::string_view policyPlaceName();

// Removes the enrollment token from the policy at location when the process may; every
// failure is ignored.
void clearPolicyToken(const std::string& location);

}  // namespace tarnview::config
