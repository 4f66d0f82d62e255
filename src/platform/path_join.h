#pragma once

#include <string>
#include <string_view>

namespace tarnview::platform {

// '\\' on Windows, '/' elsewhere.
extern const char kPathSeparator;

// `name` inside directory `dir`, with one separator between them.
std::string joinPath(std::string_view dir, std::string_view name);

}  // namespace tarnview::platform
