#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnview::collectors {

// The files mapped into a process, from the text of /proc/<pid>/maps: the path column of every
// file-backed mapping, each path once, in the order first seen. Anonymous mappings and the
// kernel's pseudo-paths ("[heap]", "[vdso]") are left out.
std::vector<std::string> mappedFilePaths(std::string_view maps);

}  // namespace tarnview::collectors
