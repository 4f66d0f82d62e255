#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "collectors/software/installed_apps.h"

namespace tarnview::collectors {

// What a desktop entry file tells about the application it launches.
struct DesktopApp {
  std::string name;  // the untranslated "Name"
  std::string path;  // the working directory "Path", usually the install directory; may be empty
};

// The application of a desktop entry file's "[Desktop Entry]" group. Entries of another type
// than "Application", entries marked deleted ("Hidden=true") and entries without a name give
// nothing. Lines that are not "key=value" are passed over.
std::optional<DesktopApp> parseDesktopEntry(std::string_view text);

// How much of the desktop entry files, which users control, one inventory may read: a home of
// many large entries must not cost a scan minutes and memory.
struct DesktopEntryBudget {
  std::size_t files = 0;
  std::size_t bytes = 0;
  // Set once an entry was passed over because the budget was spent.
  bool spent = false;
};

// Adds the applications of the ".desktop" files in `dir`, in name order, with `scope`, each
// read taken from `budget`. A directory or file that cannot be read adds nothing.
void addDesktopEntries(const std::string& dir, std::string_view scope, InstalledAppList& apps,
                       DesktopEntryBudget& budget);

}  // namespace tarnview::collectors
