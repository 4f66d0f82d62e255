/*
 * Supplies the separator that joinPath inserts on Linux.
 */
#include "platform/path_join.h"

namespace tarnview::platform {

extern const char kPathSeparator = '/';

}  // namespace tarnview::platform
