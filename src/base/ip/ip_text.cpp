/*
 * Formats address bytes as text. ipv6Text sends mapped addresses through ipv4Text and builds the
 * others from eight 16-bit groups, leaving out the zero run that longestZeroRun picks.
 */
#include "base/ip/ip_text.h"

#include <array>
#include <charconv>
#include <utility>

#include "base/ip/ip_bytes.h"

namespace tarnview::base {
namespace {

// The first longest run of at least two zero groups, as [start, end); empty when none.
std::pair<int, int> longestZeroRun(const std::array<std::uint16_t, 8>& groups) {
  std::pair<int, int> best{0, 0};
  for (int start = 0; start < 8;) {
    int end = start;
    while (end < 8 && groups[end] == 0) ++end;
    // Strictly longer, so the first of equal runs wins; 1:0:0:2:0:0:0:3 gives [4, 7).
    if (end - start >= 2 && end - start > best.second - best.first) best = {start, end};
    start = end == start ? start + 1 : end;
  }
  return best;
}

void appendHexGroup(std::string& text, std::uint16_t group) {
  char digits[4];
  const auto result = std::to_chars(digits, digits + sizeof digits, group, 16);
  text.append(digits, result.ptr);
}

}  // namespace

std::string ipv4Text(std::span<const std::uint8_t, 4> ip) {
  return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
         std::to_string(ip[3]);
}

std::string ipv6Text(std::span<const std::uint8_t, 16> ip) {
  if (isIPv4Mapped(ip)) {
    return "::ffff:" + ipv4Text(ip.last<4>());
  }
  std::array<std::uint16_t, 8> groups{};
  for (int i = 0; i < 8; ++i)
    groups[i] = static_cast<std::uint16_t>(ip[2 * i] << 8 | ip[2 * i + 1]);
  const auto [zeroStart, zeroEnd] = longestZeroRun(groups);
  std::string text;
  for (int i = 0; i < 8; ++i) {
    // The second condition keeps the empty run {0, 0} from matching at group 0.
    if (i == zeroStart && zeroEnd > zeroStart) {
      text += "::";
      // The loop's own increment then moves on to zeroEnd.
      i = zeroEnd - 1;
      continue;
    }
    // After "::" the separator is already there.
    if (!text.empty() && text.back() != ':') text += ':';
    appendHexGroup(text, groups[i]);
  }
  return text;
}

}  // namespace tarnview::base
