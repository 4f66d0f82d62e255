/*
 * Turns raw host records into the facts that reports show, whichever way the records were
 * obtained. The query's JSON is decoded into HostRecords and then cleaned by platformFactsOf, the
 * step that records read directly from the system go through as well. windowsCaption serves only
 * those direct records, before they are cleaned.
 */
#include "collectors/host/platform_facts.h"

#include "base/json/json_reader.h"
#include "base/unicode/unicode.h"

namespace tarnview::collectors {
namespace {

constexpr unsigned long kFirstWindows11Build = 22000;

void bindHostRecords(base::json::Fields& f, HostRecords& out) {
  f.field("Caption", out.Caption);
  f.field("Version", out.Version);
  f.field("Model", out.Model);
  f.field("Serial", out.Serial);
  f.field("User", out.User);
}

std::string trimmed(std::string_view text) { return std::string(base::unicode::trimSpace(text)); }

}  // namespace

PlatformFacts platformFactsOf(const HostRecords& records) {
  std::string_view caption = records.Caption;
  constexpr std::string_view kVendor = "Microsoft ";
  if (caption.starts_with(kVendor)) caption.remove_prefix(kVendor.size());
  const std::string& user = records.User;
  const std::size_t backslash = user.rfind('\\');
  // An empty caption leaves only the space before the version, which trimming removes. The user is
  // cut after the last backslash and is not trimmed; without a backslash it stays whole.
  return PlatformFacts{trimmed(std::string(caption) + " " + records.Version),
                       trimmed(records.Model), trimmed(records.Serial),
                       backslash == std::string::npos ? user : user.substr(backslash + 1)};
}

std::string windowsCaption(std::string_view productName, unsigned long build) {
  constexpr std::string_view kTen = "Windows 10";
  // Both conditions are needed, so a server name stays as it is whatever its build. "Windows 10
  // Pro" with build 22631 keeps its tail " Pro" and becomes "Windows 11 Pro".
  if (build < kFirstWindows11Build || !productName.starts_with(kTen)) {
    return std::string(productName);
  }
  return "Windows 11" + std::string(productName.substr(kTen.size()));
}

std::optional<PlatformFacts> platformFactsFromQueryOutput(std::string_view output) {
  auto decoded = base::json::decode<HostRecords>(output, bindHostRecords);
  if (!decoded) return std::nullopt;
  return platformFactsOf(*decoded);
}

// All four fields are overwritten, even by empty facts, so values set earlier do not survive.
void applyPlatformFacts(const PlatformFacts& facts, SysInfo& info) {
  info.OSVersion = facts.OSVersion;
  info.Model = facts.Model;
  info.Serial = facts.Serial;
  info.ConsoleUser = facts.ConsoleUser;
}

}  // namespace tarnview::collectors
