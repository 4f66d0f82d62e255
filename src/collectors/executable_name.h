#pragma once

#include <string_view>

namespace tarnview::collectors {

// Windows tools name executables with their ending, which process names leave out.

// Without a final ".exe", and then without a final ".EXE": "a.EXE.exe" gives "a" but
// "a.exe.EXE" gives "a.exe"; other letter cases such as ".Exe" stay.
std::string_view withoutExeEndings(std::string_view name);

// Without a final ".exe" in lower case only.
std::string_view withoutLowerCaseExeEnding(std::string_view name);

}  // namespace tarnview::collectors
