#include "collectors/host/user_homes.h"
#include "platform/processes/env.h"

namespace tarnview::collectors {

HomeLayout systemHomeLayout() {
  HomeLayout layout;
  layout.profilesDir = "/home";
  // A file system of its own on /home carries this directory of fsck's.
  layout.skippedNames = {"lost+found"};
  // The service runs as root, whose home is no user's; nor is "/" of a service without one.
  const std::optional<std::string> own = platform::getEnv("HOME");
  if (own && *own != "/root" && *own != "/root/" && *own != "/") layout.ownHome = own;
  return layout;
}

}  // namespace tarnview::collectors
