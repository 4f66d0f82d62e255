/*
 * Makes the unqualified path functions use POSIX syntax on this target.
 */
#include "platform/files/path.h"

namespace tarnview::platform {

PathStyle nativePathStyle() { return PathStyle::Posix; }

}  // namespace tarnview::platform
