#pragma once

#include <cstdint>

#include "platform/files/directory_listing.h"

namespace tarnview::collectors {

inline constexpr uint32_t kFileAttributeOffline = 0x1000;
inline constexpr uint32_t kFileAttributeRecallOnDataAccess = 0x400000;

// A cloud placeholder: its content is not on the local disk, and reading it would make the
// synchronisation client download it. Only Windows attributes mark one.
bool IsPlaceholder(const platform::FileInfo& info);

}  // namespace tarnview::collectors
