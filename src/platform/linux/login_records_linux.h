#pragma once

#include <string>
#include <vector>

namespace tarnview::platform {

// A user's login session as the utmp database records it.
struct LoginRecord {
  std::string user;
  std::string line;  // the terminal: "tty1", "pts/0", or an X display such as ":0"
  std::string host;  // the remote host, or the X display of a local graphical session
};

// The sessions of logged-in users (USER_PROCESS entries), in the database's order; empty when
// the database cannot be read.
std::vector<LoginRecord> userLoginRecords();

}  // namespace tarnview::platform
