#include "base/unicode/unicode.h"
#include "collectors/host/user_homes.h"
#include "platform/processes/env.h"

namespace tarnview::collectors {

HomeLayout systemHomeLayout() {
  HomeLayout layout;
  layout.profilesDir = platform::getEnv("SystemDrive").value_or("") + "\\Users";
  layout.separator = '\\';
  layout.skippedNames = {"public", "default", "default user", "all users"};
  layout.ignoreCase = true;
  // The service runs as the local system account, whose profile is no user's.
  const std::optional<std::string> own = platform::getEnv("USERPROFILE");
  if (own && base::unicode::toLower(*own).find("\\config\\systemprofile") == std::string::npos) {
    layout.ownHome = own;
  }
  return layout;
}

}  // namespace tarnview::collectors
