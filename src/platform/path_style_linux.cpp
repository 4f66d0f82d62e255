/*
 * Makes the POSIX path rules the native ones on Linux.
 */
#include "platform/path_style.h"

namespace tarnview::platform {

const PathStyle& nativePathStyle() { return kPosixPathStyle; }

}  // namespace tarnview::platform
