/*
 * Gathers the Linux facts from the kernel's identity, local files and the login records.
 * platformInfo collects them in a PlatformFacts and hands that to applyPlatformFacts together with
 * the caller's record. A file that cannot be read becomes empty text on the way, so one missing
 * source does not stop the others.
 */
#include "base/unicode/unicode.h"
#include "collectors/host/host_facts_linux.h"
#include "collectors/host/platform_facts.h"
#include "collectors/host/sys_info_collector.h"
#include "platform/files/whole_file.h"
#include "platform/linux/kernel_identity_linux.h"
#include "platform/linux/login_records_linux.h"

namespace tarnview::collectors {
namespace {

// A file's text, trimmed; empty when it cannot be read (the serial number is root's only).
std::string trimmedFile(const std::string& path) {
  auto text = platform::readFile(path);
  return text ? std::string(base::unicode::trimSpace(*text)) : std::string();
}

std::string osRelease() {
  auto text = platform::readFile("/etc/os-release");
  if (!text) text = platform::readFile("/usr/lib/os-release");
  return text ? std::move(*text) : std::string();
}

// Trimming after the join drops the space that an empty part leaves: "" and "6.8.0" give "6.8.0",
// and two empty parts give "".
std::string trimmedJoin(const std::string& first, const std::string& second) {
  return std::string(base::unicode::trimSpace(first + " " + second));
}

}  // namespace

std::string hostArch() {
  const auto kernel = platform::kernelIdentity();
  return kernel ? goArch(kernel->machine) : std::string();
}

// Local files only: nothing here can outlast the deadline.
void platformInfo(std::chrono::steady_clock::time_point, SysInfo& info) {
  const auto kernel = platform::kernelIdentity();
  constexpr const char* kDmi = "/sys/class/dmi/id/";
  PlatformFacts facts;
  // The release stays last, so without a distribution name it still stands alone.
  facts.OSVersion = trimmedJoin(distributionName(osRelease()), kernel ? kernel->release : "");
  facts.Serial = trimmedFile(std::string(kDmi) + "product_serial");
  facts.Model = trimmedJoin(trimmedFile(std::string(kDmi) + "sys_vendor"),
                            trimmedFile(std::string(kDmi) + "product_name"));
  facts.ConsoleUser = consoleUserOf(platform::userLoginRecords());
  applyPlatformFacts(facts, info);
}

}  // namespace tarnview::collectors
