#include "collectors/host/smbios_table.h"

#include <cstdint>

namespace tarnview::collectors {
namespace {

constexpr std::size_t kRawHeaderSize = 8;
constexpr std::size_t kStructureHeaderSize = 4;
constexpr std::uint8_t kSystemInformation = 1;
constexpr std::uint8_t kEndOfTable = 127;
// Offsets of the string numbers within the system information structure.
constexpr std::size_t kManufacturerAt = 4;
constexpr std::size_t kProductAt = 5;
constexpr std::size_t kSerialAt = 7;

std::uint8_t byteAt(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

// Each structure's strings follow it, each ending in a NUL, the set ending in a second NUL.
// Returns where the next structure starts, or npos when the set runs past the end.
std::size_t endOfStrings(std::string_view table, std::size_t at) {
  const std::size_t end = table.find(std::string_view("\0\0", 2), at);
  return end == std::string_view::npos ? end : end + 2;
}

// String number n (from 1) of the set; empty for 0, for one the set lacks and for one cut short.
std::string stringOf(std::string_view strings, std::uint8_t n) {
  for (std::uint8_t i = 1; n != 0 && !strings.empty() && strings.front() != '\0'; ++i) {
    const std::size_t nul = strings.find('\0');
    if (nul == std::string_view::npos) break;
    if (i == n) return std::string(strings.substr(0, nul));
    strings.remove_prefix(nul + 1);
  }
  return "";
}

}  // namespace

SystemIdentity systemIdentityFromSmbios(std::string_view raw) {
  if (raw.size() < kRawHeaderSize) return {};
  const std::uint32_t length = byteAt(raw, 4) | byteAt(raw, 5) << 8 | byteAt(raw, 6) << 16 |
                               static_cast<std::uint32_t>(byteAt(raw, 7)) << 24;
  const std::string_view table = raw.substr(kRawHeaderSize, length);
  for (std::size_t at = 0; at + kStructureHeaderSize <= table.size();) {
    const std::uint8_t type = byteAt(table, at);
    const std::uint8_t formattedLength = byteAt(table, at + 1);
    if (type == kEndOfTable || formattedLength < kStructureHeaderSize ||
        at + formattedLength > table.size()) {
      break;
    }
    const std::size_t next = endOfStrings(table, at + formattedLength);
    if (type == kSystemInformation && formattedLength > kSerialAt) {
      const std::string_view strings = table.substr(
          at + formattedLength,
          next == std::string_view::npos ? std::string_view::npos : next - at - formattedLength);
      return {stringOf(strings, byteAt(table, at + kManufacturerAt)),
              stringOf(strings, byteAt(table, at + kProductAt)),
              stringOf(strings, byteAt(table, at + kSerialAt))};
    }
    if (next == std::string_view::npos) break;
    at = next;
  }
  return {};
}

}  // namespace tarnview::collectors
