#include "platform/state_protection/state_dir_security.h"

#include "platform/files/path.h"
#include "platform/output/process_logger.h"
#include "platform/processes/elevation.h"
#include "platform/state_protection/state_dir_native.h"

namespace tarnview::platform {
namespace {

using state_dir::Directory;
using state_dir::Protection;

// Links and entries of other owners go; what stays gets the protected owner and access. Only
// the state directory's entries and theirs are visited: deeper files belong to the agent's own
// writers. Whatever should have gone and is still there (a failed deletion, a tree deeper than
// the removal goes, a name that came back) fails the whole once the rest is done, so that the
// agent never writes into a directory beside an entry that is not its own.
base::Status protectEntries(const Directory& dir, const std::string& path,
                            const Protection& protection, bool trusted, bool descend) {
  base::Status outcome;
  const auto failOnce = [&](const std::string& entry, const char* why) {
    if (outcome) outcome = base::fail("state dir entry " + entry + why);
  };
  for (const std::string& name : dir.names()) {
    const std::string entryPath = joinPath(path, name);
    const state_dir::EntryFacts facts = dir.examine(name);
    if (facts.link || !trusted || !facts.trustedOwner) {
      dir.removeEntry(name);
      if (dir.holds(name)) failOnce(entryPath, " is not the agent's and could not be removed");
      continue;
    }
    dir.protectEntry(name, protection);
    if (!descend || !facts.directory) continue;
    const std::optional<Directory> inner = dir.openEntry(name);
    if (!inner) {
      failOnce(entryPath, " could not be examined");
    } else if (base::Status kept = protectEntries(*inner, entryPath, protection, true, false);
               !kept && outcome) {
      outcome = kept;
    }
  }
  return outcome;
}

// Where the state directory should be, a link may have been planted to make the agent write
// elsewhere; the link goes, its target stays as it is.
base::Status removePlantedLink(const std::string& dir) {
  if (!state_dir::isLink(dir)) return {};
  base::Status removed = state_dir::removeLink(dir);
  if (removed) return {};
  return base::fail(
      base::Error::withCause("state dir " + dir + " is a " + std::string(state_dir::linkKind()) +
                                 " and could not be removed: " + removed.error().text(),
                             removed.error()));
}

}  // namespace

base::Status secureStateDir(const std::string& dir) {
  base::Result<Protection> protection = Protection::prepare();
  if (!protection) return base::fail(protection.error());
  if (base::Status removed = removePlantedLink(dir); !removed) return removed;
  const base::Result<std::optional<std::string>> setAside = state_dir::setAsideUnlessAgents(dir);
  if (!setAside) return base::fail(setAside.error());
  if (*setAside) {
    processLogger().log("state dir " + dir + " was not the agent's: moved to " + **setAside +
                        ", left for an administrator; a fresh one takes its place");
  }
  const base::Result<bool> created = state_dir::createDirectoryIfMissing(dir, *protection);
  if (!created) return base::fail(created.error());
  base::Result<Directory> opened = Directory::open(dir);
  if (!opened) return base::fail(opened.error());
  // A directory that someone else made before us may hold anything they chose to plant.
  const bool trusted = *created || opened->ownedByTrusted();
  if (base::Status secured = opened->protect(*protection); !secured) {
    return base::fail(base::Error::wrap("set security on " + dir, secured.error()));
  }
  return protectEntries(*opened, dir, *protection, trusted, true);
}

base::Status stateDirUsable(const std::string& dir) {
  if (!IsRoot()) return base::fail("not elevated");
  return secureStateDir(dir);
}

}  // namespace tarnview::platform
