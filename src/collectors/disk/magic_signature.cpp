/*
 * Reads the first bytes of a file and compares them with a signature, which is either hexadecimal
 * text or the name of the safetensors layout. Callers read the header once and can then match it
 * against many signatures, at the start or at an offset.
 */
#include "collectors/disk/magic_signature.h"

#include "base/text/hex_digit.h"
#include "platform/files/user_file.h"

namespace tarnview::collectors {
namespace {

constexpr std::size_t kMinHeaderLength = 8;
constexpr uint64_t kMaxSafetensorsHeader = 200ull * 1024 * 1024;

std::optional<std::string> decodeHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = base::hexDigitValue(hex[i]);
    const int low = base::hexDigitValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // "47" gives 4 * 16 + 7 = 71, the letter G.
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

bool looksLikeSafetensors(std::string_view header) {
  // Eight length bytes and the "{" after them.
  if (header.size() < 9) return false;
  uint64_t length = 0;
  // Goes from the last byte to the first, so byte 0 ends up lowest: 64 00 00 00 00 00 00 00 gives
  // 100. The unsigned cast keeps bytes from 0x80 up from spreading their sign.
  for (int i = 7; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(header[i]);
  return length > 0 && length < kMaxSafetensorsHeader && header[8] == '{';
}

}  // namespace

std::optional<std::string> readHeader(const std::string& path, std::size_t length,
                                      const platform::FileInfo* seen) {
  auto bytes = platform::readUserFilePrefix(path, length, seen);
  if (!bytes || bytes->size() < kMinHeaderLength) return std::nullopt;
  return std::move(*bytes);
}

bool matchMagic(std::string_view header, std::string_view signature) {
  // Must come before decoding, as the name is not hexadecimal and would match nothing.
  if (signature == kSafetensorsSignature) return looksLikeSafetensors(header);
  const std::optional<std::string> magic = decodeHex(signature);
  return magic && header.starts_with(*magic);
}

bool matchMagicAt(std::string_view header, std::string_view signature, int64_t offset) {
  if (offset <= 0) return matchMagic(header, signature);
  // An offset equal to the size is refused too, so even an empty signature fails there.
  if (static_cast<uint64_t>(offset) >= header.size()) return false;
  return matchMagic(header.substr(static_cast<std::size_t>(offset)), signature);
}

}  // namespace tarnview::collectors
