#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "rules/rule_store.h"

namespace tarnview::agent {

// The rule store of the state directory, as the daemon uses it.
struct PackStore {
  std::function<rules::LoadedPack(const std::string& stateDir)> load = rules::Load;
  std::function<base::Status(const std::string& stateDir, std::string_view pack,
                             std::string_view signature)>
      save = rules::Save;
};

}  // namespace tarnview::agent
