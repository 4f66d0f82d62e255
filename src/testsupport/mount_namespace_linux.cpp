/*
 * Carries a callback's result from a forked child to the caller as an exit status.
 */
#include "testsupport/mount_namespace_linux.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnview::testsupport {

int inPrivateMountNamespace(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0) ::_exit(100);
    // Without this, mounts made under shared ones would propagate back to the parent's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(101);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  // Only eight bits survive: a result of 256 arrives as 0.
  return WEXITSTATUS(status);
}

}  // namespace tarnview::testsupport
