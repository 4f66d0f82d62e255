#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace tarnview::base {

// The part of a URL a text belongs to; each part leaves its own set of bytes unescaped
// (the rules of Go's net/url, which are looser than RFC 3986 in places).
enum class UrlPart {
  kPath,            // a whole path: only "?" among the reserved characters is escaped
  kPathSegment,     // one path segment: "/", ";", "," and "?" are escaped too
  kHost,            // host and port, including IPv6 brackets
  kZone,            // an IPv6 zone after "%25"
  kUserPassword,    // a user name or password
  kQueryComponent,  // one key or value of a query
  kFragment,
};

bool shouldEscape(unsigned char c, UrlPart part);

// Writes every byte that `part` does not allow as %XX (upper-case hexadecimal); a space in
// a query component becomes "+".
std::string urlEscape(std::string_view text, UrlPart part);

// Decodes %XX escapes and, in a query component, "+" as a space. Fails on a malformed
// escape such as "%zz", and in a host on an escaped ASCII byte or a byte a host cannot hold.
Result<std::string> urlUnescape(std::string_view text, UrlPart part);

// A text made safe to stand as one path segment (Go's url.PathEscape).
std::string pathEscape(std::string_view segment);
// A text made safe to stand as one query key or value (Go's url.QueryEscape).
std::string queryEscape(std::string_view text);

}  // namespace tarnview::base
