#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarnview::platform {

// The account name of a user id from the user database; nullopt when it has none.
std::optional<std::string> userNameOf(uint32_t uid);

}  // namespace tarnview::platform
