/*
 * Appends as much of each chunk as the allowance still covers and notes when anything was left
 * out.
 */
#include "platform/processes/limited_writer.h"

#include <algorithm>

namespace tarnview::platform {

void LimitedWriter::write(std::string_view chunk) {
  // A negative allowance leaves no room; cast directly, it would become a huge size.
  const std::size_t room = remaining_ > 0 ? static_cast<std::size_t>(remaining_) : 0;
  const std::size_t kept = std::min(chunk.size(), room);
  if (kept < chunk.size()) dropped_ = true;
  kept_.append(chunk.substr(0, kept));
  remaining_ -= static_cast<std::int64_t>(kept);
}

}  // namespace tarnview::platform
