#pragma once

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "rules/embedded_pack_text.h"

namespace tarnview::testsupport {

// A pack text holding only the named rules of the built-in pack, as the built-in pack writes
// them; throws when one is missing.
inline std::string builtinRulePack(const std::string& version,
                                   const std::vector<std::string>& ids) {
  const nlohmann::json builtin = nlohmann::json::parse(rules::embeddedPackText());
  nlohmann::json picked = nlohmann::json::array();
  for (const std::string& id : ids) {
    const auto& all = builtin.at("rules");
    const auto rule = std::find_if(all.begin(), all.end(),
                                   [&id](const nlohmann::json& r) { return r.at("id") == id; });
    if (rule == all.end()) throw std::runtime_error("no built-in rule " + id);
    picked.push_back(*rule);
  }
  return nlohmann::json{{"version", version}, {"rules", picked}}.dump();
}

}  // namespace tarnview::testsupport
