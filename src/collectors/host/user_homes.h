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

// The agent's own home on Linux: root's home when it runs as root (a service running as root
// keeps its models there as a user does in theirs), otherwise its HOME unless that is "/" or
// root's.
std::optional<std::string> linuxOwnHome(bool runsAsRoot, const std::optional<std::string>& home);

// This system's layout, read from the environment.
HomeLayout systemHomeLayout();

std::vector<std::string> UserHomes();

}  // namespace tarnview::collectors
