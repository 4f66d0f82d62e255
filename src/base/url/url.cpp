/*
 * Parses a URL into decoded parts and writes it back so that the text, as far as possible, reads
 * the same again. Parsing cuts from the outside in: fragment, scheme, query, then authority and
 * path, each step working on what the last one left. Path and fragment are kept decoded, with the
 * raw spelling beside them only when escaping would not reproduce it. Writing reverses this and
 * adds the few marks that keep a path from being read as a scheme or an authority. Errors are
 * returned as results, and URL::parse puts the input before the message.
 */
#include "base/url/url.h"

#include <algorithm>
#include <charconv>

#include "base/ip/ip_address.h"
#include "base/text/quote.h"
#include "base/url/url_escape.h"

namespace tarnview::base {

namespace {

constexpr std::string_view kRedactedPassword = "xxxxx";
constexpr auto npos = std::string_view::npos;

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool containsControlByte(std::string_view text) {
  return std::ranges::any_of(text, [](char c) {
    // Unsigned, so that bytes of 0x80 and above do not turn negative and count as below 0x20.
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Whether the first segment of a path holds a colon, which in a relative reference would
// read as the end of a scheme.
bool firstSegmentHasColon(std::string_view path) {
  // Without a slash find gives npos, and the whole path is the first segment.
  return path.substr(0, path.find('/')).find(':') != npos;
}

struct SchemeSplit {
  std::string_view scheme;  // empty when the text does not start with one
  std::string_view rest;
};

// A scheme is [a-zA-Z][a-zA-Z0-9+.-]* followed by ":".
Result<SchemeSplit> splitScheme(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (isAlpha(c)) continue;
    if (isDigit(c) || c == '+' || c == '-' || c == '.') {
      if (i == 0) break;
      continue;
    }
    if (c == ':') {
      if (i == 0) return fail("missing protocol scheme");
      return SchemeSplit{text.substr(0, i), text.substr(i + 1)};
    }
    break;
  }
  return SchemeSplit{{}, text};
}

// "" or ":" followed by digits only.
bool validOptionalPort(std::string_view colonPort) {
  if (colonPort.empty()) return true;
  // A colon with no digits after it passes, so "h:" is a host with an empty port.
  return colonPort[0] == ':' && std::ranges::all_of(colonPort.substr(1), isDigit);
}

Error invalidPort(std::string_view colonPort) {
  return Error("invalid port " + quote(colonPort) + " after host");
}

// "[address]" or "[address]:port"; a zone inside the brackets starts with "%25".
Result<std::string> parseIPLiteral(std::string_view host) {
  // parseHost calls this only when the last '[' is at position 0. For "[::1]:80" the bracket
  // closes at 4, which leaves ":80" as the port and "::1" as the address.
  const auto close = host.rfind(']');
  if (close == npos) return fail("missing ']' in host");
  const std::string_view colonPort = host.substr(close + 1);
  if (!validOptionalPort(colonPort)) return fail(invalidPort(colonPort));

  const std::string_view address = host.substr(1, close - 1);
  const auto zone = address.find("%25");
  // Address and zone are unescaped under different rules. Without a zone, npos makes this substr
  // take the whole address.
  auto unescaped = urlUnescape(address.substr(0, zone), UrlPart::kHost);
  if (!unescaped) return unescaped;
  if (zone != npos) {
    auto zoneText = urlUnescape(address.substr(zone), UrlPart::kZone);
    if (!zoneText) return zoneText;
    *unescaped += *zoneText;
  }

  // Checked after unescaping, so an escaped spelling is judged by the address it stands for.
  const auto family = ipFamily(*unescaped);
  if (!family) {
    return fail("invalid host: ParseAddr(" + quote(*unescaped) + "): " + family.error().text());
  }
  // Brackets are for IPv6 only.
  if (*family == IPFamily::kV4) return fail("invalid IP-literal");
  // The brackets stay in the stored host; splitHostPort removes them again for hostname().
  return "[" + *unescaped + "]" + std::string(colonPort);
}

Result<std::string> parseHost(std::string_view scheme, std::string_view host) {
  const auto open = host.rfind('[');
  // A bracket may only open the host, so "a[::1]" fails here.
  if (open != npos && open > 0) return fail("invalid IP-literal");
  if (open == 0) return parseIPLiteral(host);
  if (auto colon = host.find(':'); colon != npos) {
    // Web URLs allow one colon, the port's. Other schemes keep the older leniency, which
    // database URLs with lists of "host:port" rely on.
    if (scheme != "http" && scheme != "https") colon = host.rfind(':');
    if (!validOptionalPort(host.substr(colon))) return fail(invalidPort(host.substr(colon)));
  }
  return urlUnescape(host, UrlPart::kHost);
}

bool validUserInfo(std::string_view text) {
  return std::ranges::all_of(text, [](char c) {
    // '@' is allowed because parseAuthority splits at the last one: in "a@b@h" the user
    // information is "a@b".
    return isAlpha(c) || isDigit(c) || std::string_view("-._:~!$&'()*+,;=%@").find(c) != npos;
  });
}

Result<UserInfo> parseUserInfo(std::string_view text) {
  if (!validUserInfo(text)) return fail("invalid userinfo");
  // The first colon divides, so in "u:p:q" the password is "p:q". Splitting before unescaping
  // keeps an escaped colon inside its part.
  const auto colon = text.find(':');
  auto username = urlUnescape(text.substr(0, colon), UrlPart::kUserPassword);
  if (!username) return fail(username.error());
  UserInfo info{.username = std::move(*username)};
  if (colon != npos) {
    auto password = urlUnescape(text.substr(colon + 1), UrlPart::kUserPassword);
    if (!password) return fail(password.error());
    info.password = std::move(*password);
    // Tells "u:", with an empty password, from "u", with none.
    info.hasPassword = true;
  }
  return info;
}

// Fills the user information and host from "[userinfo@]host[:port]".
Status parseAuthority(std::string_view authority, URL& url) {
  const auto at = authority.rfind('@');
  // Needs url.scheme to be set. The host is parsed first, so its error is the one reported when
  // both halves are bad.
  auto host = parseHost(url.scheme, at == npos ? authority : authority.substr(at + 1));
  if (!host) return fail(host.error());
  url.host = std::move(*host);
  if (at == npos) return {};
  auto user = parseUserInfo(authority.substr(0, at));
  if (!user) return fail(user.error());
  url.user = std::move(*user);
  return {};
}

// Decodes `raw` into `decoded`; keeps `raw` in `rawCopy` only when plain escaping would not
// give it back.
Status setDecoded(std::string_view raw, UrlPart part, std::string& decoded, std::string& rawCopy) {
  auto text = urlUnescape(raw, part);
  if (!text) return fail(text.error());
  decoded = std::move(*text);
  // "/a%2Fb" decodes to "/a/b", which would be escaped as "/a/b"; the raw text is kept because it
  // differs.
  rawCopy = urlEscape(decoded, part) == raw ? std::string() : std::string(raw);
  return {};
}

// Splits off the query; a lone "?" at the end still marks the URL as having one.
std::string_view splitQuery(std::string_view rest, URL& url) {
  // "/a?" sets forceQuery and has no query text. With a second '?', as in "/a?b?", the first one
  // splits and the query is "b?".
  if (rest.ends_with('?') && std::ranges::count(rest, '?') == 1) {
    url.forceQuery = true;
    return rest.substr(0, rest.size() - 1);
  }
  const auto question = rest.find('?');
  if (question == npos) return rest;
  url.rawQuery = rest.substr(question + 1);
  return rest.substr(0, question);
}

Result<URL> parseWithoutFragment(std::string_view text) {
  if (containsControlByte(text)) return fail("invalid control character in URL");
  URL url;
  // The asterisk form is taken as it is, before any splitting.
  if (text == "*") {
    url.path = "*";
    return url;
  }
  auto split = splitScheme(text);
  if (!split) return fail(split.error());
  // Must come before parseAuthority, which chooses its port rule by the scheme.
  url.scheme = asciiLower(split->scheme);
  std::string_view rest = splitQuery(split->rest, url);

  // A scheme without a slash after it makes the rest opaque: "mailto:a@b" gets the opaque part
  // "a@b" and neither host nor path.
  if (!rest.starts_with('/')) {
    if (!url.scheme.empty()) {
      url.opaque = rest;
      return url;
    }
    if (firstSegmentHasColon(rest)) return fail("first path segment in URL cannot contain colon");
  }
  if (rest.starts_with("//") && (!url.scheme.empty() || !rest.starts_with("///"))) {
    std::string_view authority = rest.substr(2);
    const auto slash = authority.find('/');
    rest = slash == npos ? std::string_view() : authority.substr(slash);
    if (auto ok = parseAuthority(authority.substr(0, slash), url); !ok) return fail(ok.error());
  } else if (!url.scheme.empty() && rest.starts_with('/')) {
    url.omitHost = true;
  }
  if (auto ok = setDecoded(rest, UrlPart::kPath, url.path, url.rawPath); !ok) {
    return fail(ok.error());
  }
  return url;
}

// Whether `text` could stand in a URL as it is: nothing in it needs escaping.
bool validEncoded(std::string_view text, UrlPart part) {
  // '%' is let through here as the start of an escape; whether the escapes decode is for the
  // caller to find out.
  return std::ranges::all_of(text, [part](char c) {
    return std::string_view("!$&'()*+,;=:@[]%").find(c) != npos ||
           !shouldEscape(static_cast<unsigned char>(c), part);
  });
}

// The raw form when it still decodes to `decoded`, else `decoded` escaped afresh.
std::string escapedForm(const std::string& decoded, const std::string& raw, UrlPart part) {
  // The raw text is only a hint. When the decoded field has been changed since parsing, the two no
  // longer agree and the decoded one wins.
  if (!raw.empty() && validEncoded(raw, part)) {
    const auto again = urlUnescape(raw, part);
    if (again && *again == decoded) return raw;
  }
  return urlEscape(decoded, part);
}

struct HostPort {
  std::string_view host;
  std::string_view port;
};

HostPort splitHostPort(std::string_view hostPort) {
  // "[::1]:80" gives "::1" and "80". In "[::1]" the last colon is followed by "1]", which is no
  // port, so the host stays whole and loses only its brackets.
  HostPort split{hostPort, {}};
  const auto colon = hostPort.rfind(':');
  if (colon != npos && validOptionalPort(hostPort.substr(colon))) {
    split = {hostPort.substr(0, colon), hostPort.substr(colon + 1)};
  }
  if (split.host.starts_with('[') && split.host.ends_with(']')) {
    split.host = split.host.substr(1, split.host.size() - 2);
  }
  return split;
}

bool hasAuthority(const URL& url) {
  // Without a scheme, an empty host and no user mean a plain path. With one, the authority counts
  // as present even when empty, unless omitHost says it was not written.
  if (url.scheme.empty() && url.host.empty() && !url.user) return false;
  return !(url.omitHost && url.host.empty() && !url.user);
}

void appendAuthority(std::string& out, const URL& url) {
  if (!hasAuthority(url)) return;
  // A scheme with neither host, path nor user gets no slashes.
  if (!url.host.empty() || !url.path.empty() || url.user) out += "//";
  if (url.user) {
    out += url.user->toString();
    out += '@';
  }
  out += urlEscape(url.host, UrlPart::kHost);
}

void appendPath(std::string& out, const URL& url) {
  const std::string escaped = url.escapedPath();
  std::string_view path = escaped;
  // The path "//a" is written as "%2F/a".
  if (!hasAuthority(url) && path.starts_with("//")) {
    // Written as is, the path would read back as an authority.
    out += "%2F";
    path.remove_prefix(1);
  }
  // Keeps a path without a leading slash from running into the host: "h" and "a" give "h/a", not
  // "ha".
  if (!path.empty() && path[0] != '/' && !url.host.empty()) out += '/';
  // With nothing before it, "a:b" would read back as scheme "a", so it becomes "./a:b".
  if (out.empty() && firstSegmentHasColon(path)) out += "./";
  out += path;
}

}  // namespace

std::string UserInfo::toString() const {
  std::string out = urlEscape(username, UrlPart::kUserPassword);
  if (hasPassword) {
    out += ':';
    out += urlEscape(password, UrlPart::kUserPassword);
  }
  return out;
}

Result<URL> URL::parse(std::string_view text) {
  // The fragment goes first, so a '?', '/' or ':' after the '#' has no effect on the other parts.
  const auto hash = text.find('#');
  const std::string_view beforeFragment = text.substr(0, hash);
  auto url = parseWithoutFragment(beforeFragment);
  if (!url) return fail(Error::wrap("parse " + quote(beforeFragment), url.error()));
  // An empty fragment is not recorded, so "a#" is written back as "a".
  if (hash == npos || hash + 1 == text.size()) return url;
  if (auto ok =
          setDecoded(text.substr(hash + 1), UrlPart::kFragment, url->fragment, url->rawFragment);
      !ok) {
    return fail(Error::wrap("parse " + quote(text), ok.error()));
  }
  return url;
}

std::string URL::hostname() const { return std::string(splitHostPort(host).host); }

std::string URL::port() const { return std::string(splitHostPort(host).port); }

std::optional<uint16_t> URL::portNumber() const {
  const std::string_view digits = splitHostPort(host).port;
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // from_chars reports a number too large for unsigned as an error, and the end check demands that
  // every digit was used. Port 0 and anything above 65535 also count as no port.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      number == 0 || number > 65535) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(number);
}

std::string URL::escapedPath() const {
  // The result equals rawPath when the raw spelling is still good; then it is kept even for a path
  // that decodes to "*".
  std::string escaped = escapedForm(path, rawPath, UrlPart::kPath);
  // A bare "*" is the asterisk form of a request target, not a path to escape.
  if (path == "*" && escaped != rawPath) return path;
  return escaped;
}

std::string URL::escapedFragment() const {
  return escapedForm(fragment, rawFragment, UrlPart::kFragment);
}

std::string URL::toString() const {
  std::string out;
  if (!scheme.empty()) {
    out += scheme;
    out += ':';
  }
  // An opaque URL has no authority or path to write, but a query and fragment can still follow.
  if (!opaque.empty()) {
    out += opaque;
  } else {
    appendAuthority(out, *this);
    appendPath(out, *this);
  }
  // forceQuery brings back the lone '?' that splitQuery removed. The query was never decoded, so
  // it goes out as it came.
  if (forceQuery || !rawQuery.empty()) {
    out += '?';
    out += rawQuery;
  }
  if (!fragment.empty()) {
    out += '#';
    out += escapedFragment();
  }
  return out;
}

std::string URL::redacted() const {
  // hasPassword decides, not the text, so an empty password is replaced as well.
  if (!user || !user->hasPassword) return toString();
  // A copy is changed, so this URL keeps its real password.
  URL copy = *this;
  copy.user->password = kRedactedPassword;
  return copy.toString();
}

}  // namespace tarnview::base
