#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "config/policy.h"
#include "config/policy_document.h"
#include "platform/files/whole_file.h"
#include "platform/linux/errno_error_linux.h"

namespace tarnview::config {

std::string defaultPolicyLocation() { return "/etc/tarnview/policy.json"; }

std::string_view policySourceName() { return "policy file"; }

std::string_view policyPlaceName() { return "/etc/tarnview/policy.json"; }

namespace {

// Whoever may change the policy points every later enrolment at a console of their choice: only
// root, or the user the agent runs as (who gains nothing by it), may own the file and its
// directory, and neither may be writable by group or others.
std::optional<base::Error> untrustedPolicy(std::string_view what, const std::string& path,
                                           const struct stat& info) {
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
    return brokenPolicyError(std::string(what) + " " + path + " is owned by user " +
                             std::to_string(info.st_uid) + ", not root");
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return brokenPolicyError(std::string(what) + " " + path + " is writable by others");
  }
  return std::nullopt;
}

std::optional<base::Error> untrustedPolicyDirectory(const std::string& location) {
  const std::size_t slash = location.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : location.substr(0, slash));
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) return std::nullopt;  // the open says why
  return untrustedPolicy("policy directory", directory, info);
}

}  // namespace

// Once the directory is trusted, only root can put another file at the name between the read
// and the checks.
base::Result<Config> readPolicy(const std::string& location) {
  base::Result<std::string> text = platform::readFile(location);
  if (!text) return base::fail(text.error());
  if (std::optional<base::Error> untrusted = untrustedPolicyDirectory(location)) {
    return base::fail(*untrusted);
  }
  struct stat info {};
  if (::stat(location.c_str(), &info) != 0) {
    return base::fail(platform::errnoError("stat " + location, errno));
  }
  if (std::optional<base::Error> untrusted = untrustedPolicy("policy file", location, info)) {
    return base::fail(*untrusted);
  }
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
