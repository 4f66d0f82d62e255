#pragma once

#include <cstddef>
#include <string_view>

#include "base/error.h"
#include "rules/pack.h"

namespace tarnview::rules {

inline constexpr std::size_t kMaxRules = 500;

// Decodes and checks a pack that came from outside the executable (the cache, a download):
// "rule pack invalid: <decoder message>" with the decoder's error as cause, "rule pack empty"
// without a version or rules, "rule pack has N rules (max 500)" beyond the limit.
base::Result<Pack> parse(std::string_view text);

// The built-in pack, decoded afresh on every call; no emptiness or size check.
Pack Embedded();

// Decodes pack text that the build put into the executable. Text that does not decode is a
// broken build: the process logs "embedded rule pack invalid: <message>" and exits with 1.
Pack decodeBuiltInPack(std::string_view text);

}  // namespace tarnview::rules
