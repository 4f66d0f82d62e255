#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tarnview::base {

// The user information of a URL, decoded. A user name is always present (possibly empty);
// the password only when the URL had a ":" in its user information.
struct UserInfo {
  std::string username;
  std::string password;
  bool hasPassword = false;

  // "user[:password]" with each part escaped.
  std::string toString() const;
};

// An absolute URL or a relative reference, held as Go's net/url holds it:
//   [scheme:][//[userinfo@]host][/]path[?query][#fragment]
// or, when nothing but a rootless path follows the scheme, scheme:opaque[?query][#fragment].
struct URL {
  std::string scheme;  // lower case
  std::string opaque;  // as written
  std::optional<UserInfo> user;
  std::string host;         // "host" or "host:port", IPv6 literals in brackets; decoded
  std::string path;         // decoded
  std::string rawPath;      // the path as written, kept only when it differs from escaping `path`
  std::string rawQuery;     // as written, without "?"
  std::string fragment;     // decoded, without "#"
  std::string rawFragment;  // as written, kept only when it differs from escaping `fragment`
  bool forceQuery = false;  // the text ended in a lone "?"
  bool omitHost = false;    // "scheme:/path" without an authority

  // Parses `text`. Failures read like `parse "http://a b": invalid character " " in host name`.
  static Result<URL> parse(std::string_view text);

  // The host without port and without the brackets of an IPv6 literal.
  std::string hostname() const;
  // The port digits after the host, or "" (also for "host:").
  std::string port() const;
  // The port as a number; nullopt when there is none or it lies outside 1 to 65535.
  std::optional<uint16_t> portNumber() const;

  std::string escapedPath() const;
  std::string escapedFragment() const;

  // The canonical text form.
  std::string toString() const;
  // The canonical text form with the password, if any, written as "xxxxx".
  std::string redacted() const;
};

}  // namespace tarnview::base
