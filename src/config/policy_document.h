#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "config/policy.h"

// The policy as a JSON document (Linux's policy.json): an object whose members carry the
// policy's value names, matched without regard to case as registry names are. Strings stand
// for string values, non-negative integers for integer values and arrays of strings for
// multi-string values; a member of any other kind is skipped like a registry value of the
// wrong type.
namespace tarnview::config {

// The document's values, or the decoder's error when it is not a JSON object (null counts as
// an empty one).
base::Result<std::unique_ptr<PolicyValues>> parsePolicyDocument(std::string_view text);

// The document without its "EnrollmentToken" members, the rest as it was read; nullopt when it
// holds no such member or is not a JSON object.
std::optional<std::string> withoutPolicyToken(std::string_view text);

}  // namespace tarnview::config
