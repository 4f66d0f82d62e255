/*
 * Joins ids into bounded text: no ids give an empty string, exactly ten get no trailing mark, and
 * eleven show ten followed by it.
 */
#include "collectors/process/process_ids_text.h"

namespace tarnview::collectors {

std::string processIdsText(const std::vector<int64_t>& pids) {
  constexpr std::size_t kNamed = 10;
  std::string text;
  for (std::size_t i = 0; i < pids.size() && i < kNamed; ++i) {
    text += (i == 0 ? "" : ", ") + std::to_string(pids[i]);
  }
  if (pids.size() > kNamed) text += ", ...";
  return text;
}

}  // namespace tarnview::collectors
