#include "rules/pack.h"

#include <algorithm>

namespace tarnview::rules {

bool Rule::AppliesTo(std::string_view platform) const {
  return OS.empty() || std::find(OS.begin(), OS.end(), platform) != OS.end();
}

}  // namespace tarnview::rules
