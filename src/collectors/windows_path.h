#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tarnview::collectors {

// A Windows path in its shortest equivalent form: "/" read as "\", repeated separators made
// one, "." elements dropped and ".." elements resolved against what precedes them. A drive
// ("C:") or share ("\\host\share") prefix is kept as it is. An empty result is ".".
std::string cleanWindowsPath(std::string_view path);

// The non-empty parts joined with "\" and cleaned.
std::string joinWindowsPath(std::initializer_list<std::string_view> parts);

}  // namespace tarnview::collectors
