#pragma once

#include <string>
#include <string_view>

namespace tarnview::platform {

// Conversions at the Windows API boundary; invalid input becomes U+FFFD.
std::wstring toUtf16(std::string_view utf8);
std::string toUtf8(std::wstring_view utf16);

}  // namespace tarnview::platform
