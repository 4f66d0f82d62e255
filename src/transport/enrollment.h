#pragma once

#include <string_view>

namespace tarnview::transport {

// 1 to 128 bytes, each an ASCII letter, a digit, "_" or "-": the form of device ids.
bool isToken(std::string_view text);

}  // namespace tarnview::transport
