#pragma once

#include <string>
#include <string_view>

namespace tarnview::base::utf16 {

// UTF-16 code units stored little-endian, as Windows keeps text, as UTF-8. A surrogate without
// its pair becomes U+FFFD, and an odd last byte, no whole code unit, is ignored.
std::string toUtf8(std::string_view littleEndian);

}  // namespace tarnview::base::utf16
