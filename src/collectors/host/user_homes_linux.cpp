#include <unistd.h>

#include "collectors/host/user_homes.h"
#include "platform/processes/env.h"

namespace tarnview::collectors {

HomeLayout systemHomeLayout() {
  HomeLayout layout;
  layout.profilesDir = "/home";
  // A file system of its own on /home carries this directory of fsck's.
  layout.skippedNames = {"lost+found"};
  layout.ownHome = linuxOwnHome(::geteuid() == 0, platform::getEnv("HOME"));
  return layout;
}

}  // namespace tarnview::collectors
