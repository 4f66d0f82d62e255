/*
 * Turns the text of /proc files into values without opening any file itself: callers pass in what
 * they have read. The parsers of stat and status return nullopt when a field they need is missing
 * or is no number. The other functions return a string, which may be empty.
 */
#include "collectors/process/proc_files_linux.h"

#include <charconv>

#include "base/unicode/unicode.h"

namespace tarnview::collectors {
namespace {

// A kernel name of exactly this many bytes may have been cut; a shorter one is whole.
constexpr std::size_t kCommLength = 15;

// Reads the number at the very front and ignores what follows: "17 4242" gives 17. Leading spaces
// are not skipped, and a value too large for Number gives nullopt.
template <class Number>
std::optional<Number> leadingNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

std::string_view fileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<ProcStat> parseProcStat(std::string_view text) {
  const std::size_t open = text.find('(');
  const std::size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  // After the name: " <state> <ppid> ".
  std::string_view rest = text.substr(close + 1);
  // The shortest valid rest is " S 1", four characters; the size check also has to come before the
  // indexing. In " S 17 4242" the parent id starts at index 3.
  if (rest.size() < 4 || rest[0] != ' ' || rest[2] != ' ') return std::nullopt;
  const std::optional<int64_t> ppid = leadingNumber<int64_t>(rest.substr(3));
  if (!ppid) return std::nullopt;
  return ProcStat{std::string(text.substr(open + 1, close - open - 1)), *ppid};
}

std::optional<uint32_t> effectiveUid(std::string_view statusText) {
  constexpr std::string_view kUid = "Uid:";
  // Searching with the line feed in front keeps "PPUid:" from matching.
  std::size_t found = statusText.starts_with(kUid) ? 0 : statusText.find("\nUid:");
  if (found == std::string_view::npos) return std::nullopt;
  if (found != 0) ++found;  // past the line feed
  std::string_view line = statusText.substr(found + kUid.size());
  line = line.substr(0, line.find('\n'));
  // Real, effective, saved and file-system ids; the effective one is second.
  const std::size_t realStart = line.find_first_not_of(" \t");
  const std::size_t realEnd = line.find_first_of(" \t", realStart);
  const std::size_t effectiveStart = line.find_first_not_of(" \t", realEnd);
  // A search that starts at npos returns npos, so this one check covers a line that ends at any
  // earlier step, such as "Uid: 1000" with its single id.
  if (effectiveStart == std::string_view::npos) return std::nullopt;
  return leadingNumber<uint32_t>(line.substr(effectiveStart));
}

std::string commandLineText(std::string_view cmdline) {
  std::string text(cmdline);
  // "a", NUL, "b", NUL becomes "a b " and is then trimmed to "a b".
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return std::string(base::unicode::trimSpace(text));
}

std::string executablePathOf(std::string_view exeLinkTarget) {
  constexpr std::string_view kDeleted = " (deleted)";
  if (exeLinkTarget.ends_with(kDeleted)) exeLinkTarget.remove_suffix(kDeleted.size());
  return std::string(exeLinkTarget);
}

std::string linuxProcessName(std::string_view executablePath, std::string_view comm,
                             std::string_view cmdline) {
  if (!executablePath.empty()) return std::string(fileNameOf(executablePath));
  if (comm.size() == kCommLength) {
    const std::string_view firstArgument = cmdline.substr(0, cmdline.find('\0'));
    const std::string_view argumentName = fileNameOf(firstArgument);
    // "text-generation" has 15 bytes, so "/srv/text-generation-webui" completes it. The argument
    // must be longer and begin with the kernel's name, since a process may put anything in its
    // first argument.
    if (argumentName.size() > comm.size() && argumentName.starts_with(comm)) {
      return std::string(argumentName);
    }
  }
  return std::string(comm);
}

}  // namespace tarnview::collectors
