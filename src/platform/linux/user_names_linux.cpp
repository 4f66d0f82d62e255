/*
 * Looks a user id up with the reentrant getpwuid_r, retrying with a larger buffer until the entry
 * fits.
 */
#include "platform/linux/user_names_linux.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tarnview::platform {

std::optional<std::string> userNameOf(uint32_t uid) {
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  // Entries with long member lists can outgrow any suggested size.
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    const int error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE) {
      // Starting from 1024 bytes, the eighth and last attempt has 131072.
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // An unknown id is not an error to getpwuid_r: it returns 0 and leaves found null.
    if (error != 0 || found == nullptr) return std::nullopt;
    // pw_name points into buffer, so it is copied out before buffer goes.
    return std::string(found->pw_name);
  }
  return std::nullopt;
}

}  // namespace tarnview::platform
