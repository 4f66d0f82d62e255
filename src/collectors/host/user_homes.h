#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnview::collectors {

// Where a system keeps its users' home directories.
struct HomeLayout {
  std::string profilesDir;                // holds one directory per user
  char separator = '/';                   // joins profilesDir and an entry's name
  std::vector<std::string> skippedNames;  // lower-case names of entries that are no user's
  std::optional<std::string> ownHome;     // the agent's own home, when it is a user's
  bool ignoreCase = false;                // whether two paths differing in case are one
};

// The users' home directories that "~" expands over: the directories (not links) in the
// profiles directory in name order, then the agent's own home; each existing directory once.
std::vector<std::string> homesIn(const HomeLayout& layout);

// This system's layout, read from the environment.
HomeLayout systemHomeLayout();

std::vector<std::string> UserHomes();

}  // namespace tarnview::collectors
