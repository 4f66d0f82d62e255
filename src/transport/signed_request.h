#pragma once

#include <string>
#include <string_view>

namespace tarnview::transport {

// The bytes a device signs for one request: the Unix time in seconds, the method, the
// decoded URL path and the body's SHA-256 in lower-case hexadecimal, joined by line feeds.
std::string signingString(std::string_view timestamp, std::string_view method,
                          std::string_view path, std::string_view body);

std::string sha256Hex(std::string_view bytes);

}  // namespace tarnview::transport
