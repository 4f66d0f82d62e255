#pragma once

#include <functional>

namespace tarnview::testsupport {

// Runs `body` in a forked child with a private mount namespace of its own, so that whatever it
// mounts goes with it: the child's exit code (`body`'s result), 100 or more when the namespace
// could not be made, -1 when the child could not be started or did not exit.
int inPrivateMountNamespace(const std::function<int()>& body);

}  // namespace tarnview::testsupport
