#pragma once

// The native primitives that state directory protection is built from; the algorithm itself is
// in state_dir_security.cpp.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/windows/local_memory_windows.h"
#include "platform/windows/unique_handle_windows.h"
#else
#include "platform/linux/unique_fd_linux.h"
#endif

namespace tarnview::platform::state_dir {

// What the protection needs to know of one entry, learnt without following it.
struct EntryFacts {
  bool link = false;          // a symbolic link, junction or other reparse point
  bool trustedOwner = false;  // owned by the system or administrators (Linux: root)
  bool directory = false;
};

// The owner and access the state directory and its entries are given. Preparing it also
// enables the privileges that taking ownership needs.
class Protection {
 public:
  static base::Result<Protection> prepare();

 private:
  friend class Directory;
  friend base::Result<bool> createDirectoryIfMissing(const std::string&, const Protection&);
#ifdef _WIN32
  LocalMemory directoryDescriptor_;
  LocalMemory childDescriptor_;
  PSID owner_ = nullptr;
  PACL directoryAcl_ = nullptr;
  PACL childAcl_ = nullptr;
#endif
};

// What a link at a path is called on this system, for error texts.
std::string_view linkKind();
bool isLink(const std::string& path);
// Removes the link itself, never what it points to.
base::Status removeLink(const std::string& path);
// Windows: a directory at `path` that is not already the agent's (owned by the system or the
// administrators, with a protected access list that lets in no one else) is renamed beside it
// to "<name>.untrusted-<UTC time>", left for an administrator; securing it in place would leave
// its maker the handles they opened before. Returns the new path, or nothing when nothing was
// moved. Linux: only root can make entries where the state directory lives; nothing to do.
base::Result<std::optional<std::string>> setAsideUnlessAgents(const std::string& path);
// Creates the directory with the protection given at creation (Linux: mode 0700). True when this
// call made it; false when something was already there.
base::Result<bool> createDirectoryIfMissing(const std::string& path, const Protection& protection);

// The state directory or a directory inside it, held open, so that every later step acts on the
// directory that was checked even if its name is swapped meanwhile.
class Directory {
 public:
  // Fails when the path is a link or anything but a directory.
  static base::Result<Directory> open(const std::string& path);

  bool ownedByTrusted() const;
  // Owner and access of the directory itself, protected from inheritance.
  base::Status protect(const Protection& protection) const;

  // The entries' names; none when the directory cannot be listed.
  std::vector<std::string> names() const;
  EntryFacts examine(const std::string& name) const;
  // Removes the entry with everything below it, following no link. Failures are ignored:
  // holds tells what is left.
  void removeEntry(const std::string& name) const;
  // Whether anything is at the name; true also when that cannot be told.
  bool holds(const std::string& name) const;
  // Gives a kept entry the owner and the access it inherits. Failures are ignored.
  void protectEntry(const std::string& name, const Protection& protection) const;
  std::optional<Directory> openEntry(const std::string& name) const;

 private:
#ifdef _WIN32
  Directory(std::string path, UniqueHandle handle)
      : path_(std::move(path)), handle_(std::move(handle)) {}

  std::string path_;
  UniqueHandle handle_;
#else
  explicit Directory(UniqueFd fd) : fd_(std::move(fd)) {}

  UniqueFd fd_;
#endif
};

}  // namespace tarnview::platform::state_dir
