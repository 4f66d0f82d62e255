/*
 * Makes the Windows path rules the native ones on Windows.
 */
#include "platform/path_style.h"

namespace tarnview::platform {

const PathStyle& nativePathStyle() { return kWindowsPathStyle; }

}  // namespace tarnview::platform
