#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/directory_listing.h"

namespace tarnview::collectors {

inline constexpr std::size_t kMagicHeaderLength = 32;
inline constexpr std::string_view kSafetensorsSignature = "safetensors";

// Up to `length` leading bytes of the file; nothing when it cannot be read or holds fewer
// than 8 bytes, or when it is not the regular file `seen` (if given) describes.
std::optional<std::string> readHeader(const std::string& path, std::size_t length,
                                      const platform::FileInfo* seen = nullptr);

// Whether the header begins with the signature: hexadecimal digits in either letter case (an
// empty text matches everything, malformed hex nothing), or "safetensors" for that format's
// layout (an 8-byte little-endian JSON length below 200 MiB, then "{").
bool matchMagic(std::string_view header, std::string_view signature);
// The same from `offset` on; 0 or less is the start, an offset past the header never matches.
bool matchMagicAt(std::string_view header, std::string_view signature, int64_t offset);

}  // namespace tarnview::collectors
