/*
 * Makes directory links by one of two routes, the Windows call or a Unix ln run through Wine, and
 * stores with each link which route it took, because the destructor must remove it by the same
 * route.
 */
#include <windows.h>

#include "platform/windows/utf16_windows.h"
#include "testsupport/directory_links.h"
#include "testsupport/wine_unix_tool.h"

namespace tarnview::testsupport {
namespace {

using platform::toUtf16;

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(toUtf16(path).c_str()); }

bool isReparsePoint(const std::string& path) {
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // as a reparse point.
  const DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

DirectoryLinks::~DirectoryLinks() {
  for (const auto& [path, unixPath] : links_) {
    if (unixPath.empty()) {
      RemoveDirectoryW(toUtf16(path).c_str());
    } else {
      runUnixTool(L"Z:\\bin\\rm", "\"" + unixPath + "\"",
                  [&] { return attributesOf(path) == INVALID_FILE_ATTRIBUTES; });
    }
  }
}

bool DirectoryLinks::make(const std::string& target, const std::string& link) {
  // Success from the call is not enough: unless the new path also shows as a reparse point,
  // control falls through to ln.
  if (CreateSymbolicLinkW(
          toUtf16(link).c_str(), toUtf16(target).c_str(),
          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      isReparsePoint(link)) {
    links_.emplace_back(link, "");
    return true;
  }
  const std::string unixTarget = unixPathOf(target);
  const std::string unixLink = unixPathOf(link);
  if (unixTarget.empty() || unixLink.empty()) return false;
  links_.emplace_back(link, unixLink);
  unixLinksMade_ = true;
  return runUnixTool(L"Z:\\bin\\ln", "-s \"" + unixTarget + "\" \"" + unixLink + "\"",
                     [&] { return isReparsePoint(link); });
}

}  // namespace tarnview::testsupport
