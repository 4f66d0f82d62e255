#include "collectors/host/platform_facts.h"

#include "base/json/json_reader.h"
#include "base/unicode/unicode.h"

namespace tarnview::collectors {
namespace {

struct HostQueryOutput {
  std::string Caption;
  std::string Version;
  std::string Model;
  std::string Serial;
  std::string User;
};

void bindHostQueryOutput(base::json::Fields& f, HostQueryOutput& out) {
  f.field("Caption", out.Caption);
  f.field("Version", out.Version);
  f.field("Model", out.Model);
  f.field("Serial", out.Serial);
  f.field("User", out.User);
}

std::string trimmed(std::string_view text) { return std::string(base::unicode::trimSpace(text)); }

}  // namespace

std::optional<PlatformFacts> platformFactsFromQueryOutput(std::string_view output) {
  auto decoded = base::json::decode<HostQueryOutput>(output, bindHostQueryOutput);
  if (!decoded) return std::nullopt;
  std::string_view caption = decoded->Caption;
  constexpr std::string_view kVendor = "Microsoft ";
  if (caption.starts_with(kVendor)) caption.remove_prefix(kVendor.size());
  const std::string& user = decoded->User;
  const std::size_t backslash = user.rfind('\\');
  return PlatformFacts{trimmed(std::string(caption) + " " + decoded->Version),
                       trimmed(decoded->Model), trimmed(decoded->Serial),
                       backslash == std::string::npos ? user : user.substr(backslash + 1)};
}

void applyPlatformFacts(const PlatformFacts& facts, SysInfo& info) {
  info.OSVersion = facts.OSVersion;
  info.Model = facts.Model;
  info.Serial = facts.Serial;
  info.ConsoleUser = facts.ConsoleUser;
}

}  // namespace tarnview::collectors
