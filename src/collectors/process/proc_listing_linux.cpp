#include "collectors/process/proc_listing_linux.h"

#include <unistd.h>

#include <algorithm>

#include "base/text/decimal.h"
#include "collectors/process/proc_files_linux.h"
#include "platform/files/directory_listing.h"
#include "platform/files/whole_file.h"

namespace tarnview::collectors {

std::vector<std::int64_t> listProcessIds() {
  std::vector<std::int64_t> pids;
  const base::Result<platform::DirectoryListing> listing = platform::listDirectory("/proc");
  if (!listing) return pids;
  for (const platform::DirectoryListing::Entry& entry : listing->entries()) {
    // The other entries of /proc are not processes.
    const std::optional<std::int64_t> pid = base::parseDecimal(listing->name(entry));
    if (pid && *pid > 0) pids.push_back(*pid);
  }
  std::sort(pids.begin(), pids.end());
  return pids;
}

std::string procDirectory(std::int64_t pid) { return "/proc/" + std::to_string(pid); }

std::string procFileText(const std::string& path) { return platform::readFile(path).value_or(""); }

std::optional<std::string> procLinkTarget(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    // A target that fills the buffer may have been cut: read again with room to spare.
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

std::string procExecutable(std::int64_t pid) {
  const std::optional<std::string> exe = procLinkTarget(procDirectory(pid) + "/exe");
  return exe ? executablePathOf(*exe) : "";
}

}  // namespace tarnview::collectors
