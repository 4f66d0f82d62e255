#pragma once

#include <string>
#include <string_view>
#include <vector>

// How the bytes of a registry value, as the system hands them out, become text: UTF-16 code units
// stored little-endian, an odd last byte ignored and a surrogate without its pair read as U+FFFD.
// No Windows call is needed for it, so it builds on every target and is fuzzed.
namespace tarnview::platform {

// A REG_SZ or REG_EXPAND_SZ value: the text up to its first NUL, or all of it when it was stored
// without a terminator.
std::string registryText(std::string_view bytes);

// A REG_MULTI_SZ value: its strings in order, each ended by a NUL, the list by a second one. A
// list stored without its final terminator still ends with its last string; an empty value or a
// lone terminator gives none.
std::vector<std::string> registryStrings(std::string_view bytes);

}  // namespace tarnview::platform
