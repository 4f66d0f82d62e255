/*
 * Derives the architecture name, the distribution name and the local user from text and records
 * the caller has already read, so nothing here touches the system. The os-release text is first
 * turned into a map of unquoted values, from which the distribution name is chosen. The local user
 * is found by the form of each session's line and host.
 */
#include "collectors/host/host_facts_linux.h"

#include <algorithm>
#include <map>

#include "base/unicode/unicode.h"

namespace tarnview::collectors {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// The value of an os-release assignment, which follows shell quoting: "…" with backslash
// escapes, '…' taken literally, or a bare word.
std::string unquoted(std::string_view value) {
  if (value.empty() || (value[0] != '"' && value[0] != '\'')) {
    return std::string(base::unicode::trimSpace(value));
  }
  const char quote = value[0];
  std::string text;
  for (std::size_t i = 1; i < value.size() && value[i] != quote; ++i) {
    // The character after a backslash is added without being compared with the quote, so \" puts a
    // quote into the value instead of ending it. A backslash at the very end is kept. A value
    // without a closing quote runs to the end of the line.
    if (quote == '"' && value[i] == '\\' && i + 1 < value.size()) ++i;
    text += value[i];
  }
  return text;
}

// The transparent comparison lets a string_view be looked up without building a string. When a key
// is assigned twice, the later line wins, as it would in a shell.
std::map<std::string, std::string, std::less<>> osReleaseValues(std::string_view text) {
  std::map<std::string, std::string, std::less<>> values;
  while (!text.empty()) {
    // The last line may lack a newline: find then gives npos, and both minimums keep the cut
    // within the text.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = base::unicode::trimSpace(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::size_t equals = line.find('=');
    if (line.starts_with('#') || equals == std::string_view::npos) continue;
    values[std::string(line.substr(0, equals))] = unquoted(line.substr(equals + 1));
  }
  return values;
}

// The digit is what tells the display ":0" from a host such as ":pts/0:S.0", which also begins
// with a colon.
bool isDisplay(std::string_view name) {
  return name.size() >= 2 && name[0] == ':' && isDigit(name[1]);
}

// Only digits may follow, so "tty1" counts while the serial line "ttyS0" and a bare "tty" do not.
bool isVirtualConsole(std::string_view line) {
  return line.starts_with("tty") && allDigits(line.substr(3));
}

}  // namespace

std::string goArch(std::string_view machine) {
  if (machine == "x86_64") return "amd64";
  if (machine == "aarch64" || machine == "arm64") return "arm64";
  // The second character is left open, which covers i386, i486, i586 and i686.
  if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") return "386";
  if (machine.starts_with("armv") || machine == "arm") return "arm";
  return std::string(machine);
}

std::string distributionName(std::string_view osRelease) {
  const auto values = osReleaseValues(osRelease);
  const auto value = [&values](std::string_view key) {
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
  };
  // An empty PRETTY_NAME counts as a missing one.
  if (const std::string pretty = value("PRETTY_NAME"); !pretty.empty()) return pretty;
  // Trimming removes the joining space when either part is missing, so NAME alone gives "Linux"
  // and not "Linux ".
  return std::string(base::unicode::trimSpace(value("NAME") + " " + value("VERSION_ID")));
}

// Two passes are needed: a display session wins even when a virtual console is listed before it.
// The host is checked too, because a graphical login may be recorded on "tty7" with ":0" as its
// host.
std::string consoleUserOf(const std::vector<platform::LoginRecord>& records) {
  for (const auto& record : records) {
    if (isDisplay(record.line) || isDisplay(record.host)) return record.user;
  }
  for (const auto& record : records) {
    if (isVirtualConsole(record.line)) return record.user;
  }
  return "";
}

}  // namespace tarnview::collectors
