#include "collectors/process/proc_listing_linux.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/decimal.h"
#include "collectors/process/proc_files_linux.h"
#include "platform/directory.h"
#include "platform/file_io.h"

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

std::string procExecutable(std::int64_t pid) {
  std::error_code error;
  const std::filesystem::path exe =
      std::filesystem::read_symlink(procDirectory(pid) + "/exe", error);
  return error ? "" : executablePathOf(exe.native());
}

}  // namespace tarnview::collectors
