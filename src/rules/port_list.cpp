#include "base/json_reader.h"
#include "rules/pack.h"

namespace tarnview::rules {

// A word (only "listening" means anything), else a list of ports; every other value, null
// included, means no ports.
std::pair<std::vector<int64_t>, bool> Match::PortList() const {
  if (!Ports) return {{}, false};
  if (base::Result<std::string> word = base::json::decode<std::string>(*Ports)) {
    return {{}, *word == "listening"};
  }
  if (base::Result<std::vector<int64_t>> ports = base::json::decode<std::vector<int64_t>>(*Ports)) {
    return {std::move(*ports), false};
  }
  return {{}, false};
}

}  // namespace tarnview::rules
