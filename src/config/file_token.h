#pragma once

#include <string>
#include <string_view>

namespace tarnview::config {

// The enrollment token carried by a downloaded setup's file name, or "" when there is none.
// The name is the path's last element (after the last "\" or "/", and after a drive such as
// "C:"). Without regard to case it must read "tarnview", optionally "-setup", then "-", then
// exactly 32 token characters (letters, digits, "_" and "-", returned as written), then the end
// of the name or a character outside that set followed by anything but a line break. "-setup"
// is tried first, so "Tarnview-Setup-" with 26 token characters yields "Setup-" and those 26.
std::string TokenFromFilename(std::string_view path);

}  // namespace tarnview::config
