/*
 * Keeps the first bytes offered, counted across all writes, until the allowance is spent, and
 * silently drops the rest.
 */
#include "platform/limited_writer.h"

#include <algorithm>

namespace tarnview::platform {

void LimitedWriter::write(std::string_view chunk) {
  if (remaining_ <= 0) return;
  const std::size_t kept =
      std::min<std::size_t>(chunk.size(), static_cast<std::size_t>(remaining_));
  kept_.append(chunk.substr(0, kept));
  remaining_ -= static_cast<std::int64_t>(kept);
}

}  // namespace tarnview::platform
