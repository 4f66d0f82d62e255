#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/policy.h"
#include "config/policy_document.h"
#include "platform/files/whole_file.h"

namespace tarnview::config {

std::string defaultPolicyLocation() { return "/etc/tarnview/policy.json"; }

std::string_view policySourceName() { return "policy file"; }

std::string_view policyPlaceName() { return "/etc/tarnview/policy.json"; }

base::Result<Config> readPolicy(const std::string& location) {
  base::Result<std::string> text = platform::readFile(location);
  if (!text) return base::fail(text.error());
  auto values = parsePolicyDocument(*text);
  if (!values) return base::fail(brokenPolicyError("read policy " + location, values.error()));
  return policyFromValues(**values);
}

void clearPolicyToken(const std::string& location) {
  // Like a registry key opened for setting values: only a process that may write it.
  if (::faccessat(AT_FDCWD, location.c_str(), W_OK, AT_EACCESS) != 0) return;
  struct stat info {};
  if (::stat(location.c_str(), &info) != 0) return;
  base::Result<std::string> text = platform::readFile(location);
  if (!text) return;
  const std::optional<std::string> rewritten = withoutPolicyToken(*text);
  if (!rewritten) return;
  (void)platform::writeFileAtomic(location, *rewritten, info.st_mode & 07777);
}

}  // namespace tarnview::config
