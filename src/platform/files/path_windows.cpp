/*
 * Makes Windows path rules the native style for this build.
 */
#include "platform/files/path.h"

namespace tarnview::platform {

PathStyle nativePathStyle() { return PathStyle::Windows; }

}  // namespace tarnview::platform
