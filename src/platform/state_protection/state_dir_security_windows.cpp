#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include "platform/files/directory_listing.h"
#include "platform/files/path.h"
#include "platform/files/tree_removal.h"
#include "platform/state_protection/state_dir_native.h"
#include "platform/state_protection/trusted_owner_windows.h"
#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform::state_dir {
namespace {

// Owner Administrators; a protected list in which only LocalSystem and Administrators, with full
// access inherited by everything below, appear.
constexpr wchar_t kDirectoryDescriptor[] = L"O:BAG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
// No entries of its own: applied unprotected, only the state directory's inherited ones remain.
constexpr wchar_t kChildDescriptor[] = L"D:AI";

base::Result<LocalMemory> descriptorFromText(const wchar_t* text) {
  LocalMemory descriptor;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1,
                                                            descriptor.receive(), nullptr)) {
    return base::fail(win32Error("security descriptor " + toUtf8(text), GetLastError()));
  }
  return descriptor;
}

base::Result<PACL> accessListOf(const LocalMemory& descriptor, const wchar_t* text) {
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL acl = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor.get(), &present, &acl, &defaulted)) {
    return base::fail(win32Error("access list of " + toUtf8(text), GetLastError()));
  }
  if (!present) return base::fail(win32Error("access list of " + toUtf8(text), ERROR_NOT_FOUND));
  return acl;
}

base::Result<PSID> ownerOf(const LocalMemory& descriptor, const wchar_t* text) {
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (!GetSecurityDescriptorOwner(descriptor.get(), &owner, &defaulted)) {
    return base::fail(win32Error("owner of " + toUtf8(text), GetLastError()));
  }
  if (owner == nullptr) return base::fail(win32Error("owner of " + toUtf8(text), ERROR_NOT_FOUND));
  return owner;
}

// Taking ownership and writing access lists of files that others own needs these; a process
// that lacks one simply does without it.
void enableOwnerPrivileges() {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                        token.receive())) {
    return;
  }
  for (const wchar_t* name : {SE_TAKE_OWNERSHIP_NAME, SE_RESTORE_NAME, SE_SECURITY_NAME}) {
    TOKEN_PRIVILEGES privileges{};
    if (!LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid)) continue;
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
  }
}

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(toUtf16(path).c_str()); }

// Symbolic links, junctions, mount points and every other reparse point.
bool isReparsePoint(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// LocalSystem or Administrators; false when the owner cannot be read.
bool ownedByAdmin(const std::string& path) {
  PSID owner = nullptr;
  LocalMemory descriptor;
  std::wstring wide = toUtf16(path);
  if (GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                            nullptr, nullptr, nullptr, descriptor.receive()) != ERROR_SUCCESS ||
      owner == nullptr) {
    return false;
  }
  return trustedOwner(owner);
}

DWORD setOwnerAndAccess(const std::string& path, PSID owner, PACL acl, SECURITY_INFORMATION how) {
  std::wstring wide = toUtf16(path);
  return SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT,
                               OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | how, owner,
                               nullptr, acl, nullptr);
}

// The link itself goes: a directory link is removed as a directory, which leaves its target.
bool removeOne(const std::wstring& path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return RemoveDirectoryW(path.c_str());
  if (DeleteFileW(path.c_str())) return true;
  // A read-only file refuses deletion until the attribute is gone.
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) &&
         DeleteFileW(path.c_str());
}

}  // namespace

base::Result<Protection> Protection::prepare() {
  enableOwnerPrivileges();
  Protection protection;
  base::Result<LocalMemory> directory = descriptorFromText(kDirectoryDescriptor);
  if (!directory) return base::fail(directory.error());
  base::Result<PSID> owner = ownerOf(*directory, kDirectoryDescriptor);
  if (!owner) return base::fail(owner.error());
  base::Result<PACL> directoryAcl = accessListOf(*directory, kDirectoryDescriptor);
  if (!directoryAcl) return base::fail(directoryAcl.error());
  base::Result<LocalMemory> child = descriptorFromText(kChildDescriptor);
  if (!child) return base::fail(child.error());
  base::Result<PACL> childAcl = accessListOf(*child, kChildDescriptor);
  if (!childAcl) return base::fail(childAcl.error());
  // The pointers point into the blocks, which stay where they are when their owners move.
  protection.directoryDescriptor_ = std::move(*directory);
  protection.childDescriptor_ = std::move(*child);
  protection.owner_ = *owner;
  protection.directoryAcl_ = *directoryAcl;
  protection.childAcl_ = *childAcl;
  return protection;
}

std::string_view linkKind() { return "reparse point"; }

bool isLink(const std::string& path) { return isReparsePoint(path); }

base::Status removeLink(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  if (!removeOne(toUtf16(path), attributes)) {
    return base::fail(win32Error("remove " + path, GetLastError()));
  }
  return {};
}

base::Result<bool> createDirectoryIfMissing(const std::string& path) {
  if (attributesOf(path) != INVALID_FILE_ATTRIBUTES) return false;
  if (CreateDirectoryW(toUtf16(path).c_str(), nullptr)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) return false;
  return base::fail(win32Error("mkdir " + path, error));
}

base::Result<Directory> Directory::open(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return base::fail(win32Error("open " + path, GetLastError()));
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return base::fail("open " + path + ": not a directory");
  }
  return Directory(path);
}

bool Directory::ownedByTrusted() const { return ownedByAdmin(path_); }

base::Status Directory::protect(const Protection& protection) const {
  const DWORD error = setOwnerAndAccess(path_, protection.owner_, protection.directoryAcl_,
                                        PROTECTED_DACL_SECURITY_INFORMATION);
  if (error != ERROR_SUCCESS) return base::fail(win32Error("SetNamedSecurityInfo", error));
  return {};
}

std::vector<std::string> Directory::names() const {
  std::vector<std::string> names;
  base::Result<DirectoryListing> listing = listDirectory(path_);
  if (!listing) return names;
  for (const DirectoryListing::Entry& entry : listing->entries()) {
    names.emplace_back(listing->name(entry));
  }
  return names;
}

// The owner is read only when the entry is no reparse point: reading it would follow the link.
EntryFacts Directory::examine(const std::string& name) const {
  const std::string path = joinPath(path_, name);
  const DWORD attributes = attributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryFacts{true, false, false};
  return EntryFacts{false, ownedByAdmin(path), (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

void Directory::removeEntry(const std::string& name) const {
  platform::removeTree(joinPath(path_, name));
}

bool Directory::holds(const std::string& name) const {
  if (attributesOf(joinPath(path_, name)) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

void Directory::protectEntry(const std::string& name, const Protection& protection) const {
  setOwnerAndAccess(joinPath(path_, name), protection.owner_, protection.childAcl_,
                    UNPROTECTED_DACL_SECURITY_INFORMATION);
}

std::optional<Directory> Directory::openEntry(const std::string& name) const {
  return Directory(joinPath(path_, name));
}

}  // namespace tarnview::platform::state_dir
