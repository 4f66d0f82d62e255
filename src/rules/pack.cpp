#include "rules/pack.h"

#include <algorithm>

#include "base/json/json_reader.h"

namespace tarnview::rules {

std::pair<std::vector<int64_t>, bool> Match::PortList() const {
  if (!Ports) return {{}, false};
  // A string (null reads as an empty one) names a mode, never ports.
  if (auto mode = base::json::decode<std::string>(*Ports)) return {{}, *mode == "listening"};
  auto ports = base::json::decode<std::vector<int64_t>>(*Ports);
  return {ports ? std::move(*ports) : std::vector<int64_t>{}, false};
}

bool Rule::AppliesTo(std::string_view platform) const {
  return OS.empty() || std::find(OS.begin(), OS.end(), platform) != OS.end();
}

}  // namespace tarnview::rules
