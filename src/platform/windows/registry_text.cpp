#include "platform/windows/registry_text.h"

#include "base/unicode/utf16.h"

namespace tarnview::platform {
namespace {

constexpr std::string_view kNulUnit("\0\0", 2);

// The bytes of the whole code units.
std::string_view wholeUnits(std::string_view bytes) {
  return bytes.substr(0, bytes.size() - bytes.size() % 2);
}

// Where the first NUL code unit starts, or npos; `units` holds whole code units.
std::size_t findNul(std::string_view units) {
  for (std::size_t at = 0; at < units.size(); at += 2) {
    if (units.substr(at, 2) == kNulUnit) return at;
  }
  return std::string_view::npos;
}

}  // namespace

std::string registryText(std::string_view bytes) {
  const std::string_view units = wholeUnits(bytes);
  return base::utf16::toUtf8(units.substr(0, findNul(units)));
}

std::vector<std::string> registryStrings(std::string_view bytes) {
  std::string_view units = wholeUnits(bytes);
  if (units.ends_with(kNulUnit)) units.remove_suffix(kNulUnit.size());
  std::vector<std::string> strings;
  while (!units.empty()) {
    const std::size_t nul = findNul(units);
    strings.push_back(base::utf16::toUtf8(units.substr(0, nul)));
    if (nul == std::string_view::npos) break;
    units.remove_prefix(nul + kNulUnit.size());
  }
  return strings;
}

}  // namespace tarnview::platform
