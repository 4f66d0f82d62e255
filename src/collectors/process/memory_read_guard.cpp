/*
 * Judges from plain values whether a process may be read: its image path, and the answer to the
 * protection query.
 */
#include "collectors/process/memory_read_guard.h"

#include <string>

#include "base/unicode/unicode.h"
#include "platform/files/system32.h"

namespace tarnview::collectors {
namespace {

constexpr std::uint32_t kStatusSuccess = 0;
constexpr std::uint32_t kStatusNotImplemented = 0xC0000002;
constexpr std::uint32_t kStatusInvalidInfoClass = 0xC0000003;
// PS_PROTECTION: the type in the low three bits, then the audit bit and the signer.
constexpr std::uint8_t kProtectionTypeMask = 0x07;

}  // namespace

bool isCriticalSystemImage(std::string_view imagePath) {
  for (const char* name : {"lsass.exe", "csrss.exe", "wininit.exe", "smss.exe", "services.exe"}) {
    // The whole path is compared without regard to case, so the same name in another directory
    // does not match.
    if (base::unicode::equalFold(imagePath, platform::system32(name))) return true;
  }
  return false;
}

bool protectionAllowsReading(std::uint32_t status, std::uint8_t protection) {
  // A byte of 0x41 has type 1 and is refused; 0x60 has a signer but type 0 and passes.
  if (status == kStatusSuccess) return (protection & kProtectionTypeMask) == 0;
  return status == kStatusInvalidInfoClass || status == kStatusNotImplemented;
}

}  // namespace tarnview::collectors
