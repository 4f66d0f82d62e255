/*
 * Reads the ".desktop" launchers of a directory and adds the applications they describe to the
 * installed list. addDesktopEntries walks the directory within a budget of files and bytes that
 * the caller passes in and that carries over between calls; parseDesktopEntry decides from the
 * text whether a launcher counts.
 */
#include "collectors/software/desktop_entry.h"

#include <algorithm>
#include <map>

#include "base/text/split.h"
#include "base/unicode/unicode.h"
#include "base/unicode/utf8.h"
#include "platform/files/directory_listing.h"
#include "platform/files/path.h"
#include "platform/files/user_file.h"

namespace tarnview::collectors {
namespace {

// Launchers are small; a larger file is not read past this.
constexpr std::size_t kDesktopEntryLimit = 256 * 1024;

// Values escape space, line breaks, tabs and the backslash itself; other escapes stay as
// they are.
std::string unescapeValue(std::string_view value) {
  // The two strings are parallel: the position of the letter in the first picks its meaning in the
  // second, so they must stay in the same order.
  constexpr std::string_view kEscapes = "sntr\\";
  constexpr std::string_view kMeanings = " \n\t\r\\";
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept.
    const std::size_t escape =
        value[i] == '\\' && i + 1 < value.size() ? kEscapes.find(value[i + 1]) : kEscapes.npos;
    if (escape == kEscapes.npos) {
      out += value[i];
      continue;
    }
    out += kMeanings[escape];
    // Skips the escaped character so that it is not read again: an escaped backslash followed by
    // "n" gives a backslash and "n", not a line break.
    ++i;
  }
  return out;
}

// The keys of the "[Desktop Entry]" group; of a repeated key the first counts.
std::map<std::string, std::string, std::less<>> entryGroup(std::string_view text) {
  std::map<std::string, std::string, std::less<>> keys;
  bool inEntryGroup = false;
  for (std::string_view line : base::splitAt(text, '\n')) {
    line = base::unicode::trimSpace(line);
    if (line.empty() || line.starts_with('#')) continue;
    if (line.starts_with('[')) {
      // Any other group header ends the entry group, so a Name under an action group does not
      // count as the application's.
      inEntryGroup = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inEntryGroup || equals == std::string_view::npos) continue;
    const std::string_view key = base::unicode::trimSpace(line.substr(0, equals));
    const std::string_view value = base::unicode::trimSpace(line.substr(equals + 1));
    keys.try_emplace(std::string(key), unescapeValue(value));
  }
  return keys;
}

// A missing key reads as empty, so a launcher without Type is rejected, while one without Hidden
// is kept.
std::string valueOf(const std::map<std::string, std::string, std::less<>>& keys,
                    std::string_view key) {
  const auto found = keys.find(key);
  return found == keys.end() ? std::string() : found->second;
}

}  // namespace

std::optional<DesktopApp> parseDesktopEntry(std::string_view text) {
  const auto keys = entryGroup(base::utf8::sanitize(text));
  if (valueOf(keys, "Type") != "Application" || valueOf(keys, "Hidden") == "true") {
    return std::nullopt;
  }
  DesktopApp app{valueOf(keys, "Name"), valueOf(keys, "Path")};
  // Values are trimmed before they are unescaped, so "Name=\s" arrives here as a single space and
  // needs this second trim.
  if (base::unicode::trimSpace(app.name).empty()) return std::nullopt;
  return app;
}

void addDesktopEntries(const std::string& dir, std::string_view scope, InstalledAppList& apps,
                       DesktopEntryBudget& budget) {
  auto listing = platform::listDirectory(dir);
  if (!listing) return;
  // Sorted so that, when the budget runs out, which launchers were read does not depend on the
  // order of the listing.
  listing->sortByName();
  for (const auto& entry : listing->entries()) {
    const std::string_view name = listing->name(entry);
    if (!name.ends_with(".desktop") || entry.info.kind == platform::FileKind::Directory) continue;
    // Checked only once another launcher is found, so using up the file count on the last one does
    // not mark the budget as spent.
    if (budget.files == 0 || budget.bytes == 0) {
      budget.spent = true;
      return;
    }
    // Charged before the read, so a launcher that cannot be read still counts.
    --budget.files;
    const std::size_t limit = std::min(kDesktopEntryLimit, budget.bytes);
    const auto text = platform::readUserFilePrefix(platform::joinPath(dir, name), limit,
                                                   &entry.info);
    if (!text) continue;
    budget.bytes -= text->size();
    // With 100,000 bytes left, the limit is 100,000, and a text that fills it may have been cut by
    // the budget. A text that stops at the full 256 KiB was held by the per-file limit, which does
    // not mark the budget.
    if (limit < kDesktopEntryLimit && text->size() == limit) budget.spent = true;
    if (auto app = parseDesktopEntry(*text)) {
      apps.add(app->name, "", std::move(app->path), scope);
    }
  }
}

}  // namespace tarnview::collectors
