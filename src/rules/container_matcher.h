#pragma once

#include <string>
#include <vector>

#include "rules/matcher_table.h"
#include "rules/pack.h"

namespace tarnview::rules {

// One line per image that contains a pattern: the name, with " (running)" when a running
// container uses it by its full name or by the name before the first ":".
std::vector<std::string> matchDocker(const std::vector<std::string>& images,
                                     const std::vector<std::string>& running, const Match& match);

// "docker_image" against the evaluation's container images; a running match confirms.
MatchOutcome matchDockerRule(const Match& match, Inventory& inventory);

}  // namespace tarnview::rules
