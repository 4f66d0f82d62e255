#pragma once

namespace tarnview::platform {

// True when the process runs under Wine rather than on Windows. Only for the few places where
// Wine's model of a machine differs from Windows' in a way the agent must allow for.
bool runningUnderWine();

}  // namespace tarnview::platform
