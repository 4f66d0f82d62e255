/*
 * Reports success without recording anything, so callers need no platform check.
 */
#include "platform/output/event_log.h"

namespace tarnview::platform {

base::Status reportErrorEvent(std::string_view) { return {}; }

}  // namespace tarnview::platform
