#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <cstdio>

#include "platform/files/open_file.h"
#include "platform/files/path.h"
#include "platform/files/tree_removal.h"
#include "platform/state_protection/state_dir_native.h"
#include "platform/state_protection/trusted_owner_windows.h"
#include "platform/windows/native_directory_windows.h"
#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/unix_link_windows.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"
#include "platform/windows/wine_windows.h"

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

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Enough to list it, to open entries relative to it and to give it its owner and access.
constexpr ACCESS_MASK kDirectoryAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE |
                                         FILE_READ_ATTRIBUTES | READ_CONTROL | WRITE_DAC |
                                         WRITE_OWNER | SYNCHRONIZE;
constexpr ULONG kEntryOptions = FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT;
constexpr ULONG kDirectoryOptions =
    FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | kEntryOptions;

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(toUtf16(path).c_str()); }

// Symbolic links, junctions, mount points and every other reparse point.
bool isReparsePoint(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// What `handle`, opened as `name`, holds: the entry itself or, under Wine, a link's target.
struct Opened {
  bool readable = false;
  bool link = false;
  bool directory = false;
};

Opened examineOpened(HANDLE handle, std::wstring_view name) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) return {};
  return Opened{true,
                (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
                    openedThroughUnixLink(handle, name),
                (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

// LocalSystem or Administrators; false when the owner cannot be read.
bool ownedByAdmin(HANDLE handle) {
  PSID owner = nullptr;
  LocalMemory descriptor;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                      nullptr, nullptr, descriptor.receive()) != ERROR_SUCCESS ||
      owner == nullptr) {
    return false;
  }
  return trustedOwner(owner);
}

DWORD setOwnerAndAccess(HANDLE handle, PSID owner, PACL acl, SECURITY_INFORMATION how) {
  return SetSecurityInfo(handle, SE_FILE_OBJECT,
                         OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | how, owner,
                         nullptr, acl, nullptr);
}

// Wine keeps no access lists: it shows a file's Unix mode as one, never protected, its user
// standing for the administrators (as for owners) and Everyone for the others. There a
// directory that no one else may change counts as one that no one else may enter.
bool letInUnderWine(PSID sid, ACCESS_MASK rights) {
  constexpr ACCESS_MASK kReadOnly = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
  return runningUnderWine() && (isProcessUser(sid) || (rights & ~kReadOnly) == 0);
}

// No entry but ones that let LocalSystem or the administrators in; a missing list lets
// everyone in.
bool letsInOnlySystemAndAdministrators(PACL acl) {
  if (acl == nullptr || acl->AceCount == 0) return false;
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(acl, i, &ace)) return false;
    if (static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) return false;
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    if (!isSystemOrAdministrators(sid) && !letInUnderWine(sid, allowed->Mask)) return false;
  }
  return true;
}

// Owned by LocalSystem or the administrators, with a protected list that lets only them in: what
// the agent makes, and what no one else can have opened for writing its access.
bool isAgentsDirectory(HANDLE handle, std::wstring_view name) {
  const Opened opened = examineOpened(handle, name);
  if (!opened.readable || opened.link || !opened.directory) return false;
  PSID owner = nullptr;
  PACL acl = nullptr;
  LocalMemory descriptor;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  return GetSecurityInfo(handle, SE_FILE_OBJECT,
                         OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                         &acl, nullptr, descriptor.receive()) == ERROR_SUCCESS &&
         owner != nullptr && trustedOwner(owner) &&
         GetSecurityDescriptorControl(descriptor.get(), &control, &revision) &&
         ((control & SE_DACL_PROTECTED) != 0 || runningUnderWine()) &&
         letsInOnlySystemAndAdministrators(acl);
}

// "20261218T120501Z": a time that sorts and holds no character a file name refuses.
std::string utcStamp() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%04u%02u%02uT%02u%02u%02uZ", now.wYear, now.wMonth, now.wDay,
                now.wHour, now.wMinute, now.wSecond);
  return text;
}

base::Result<UniqueHandle> openDirectoryAt(const std::string& path) {
  UniqueHandle handle(CreateFileW(toUtf16(path).c_str(), kDirectoryAccess, kShareAll, nullptr,
                                  OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
  if (!handle.valid()) return base::fail(win32Error("open " + path, GetLastError()));
  return handle;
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

std::wstring lastNameOf(const std::string& path) {
  return toUtf16(lastPathElement(nativePathStyle(), path));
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

base::Result<std::optional<std::string>> setAsideUnlessAgents(const std::string& path) {
  {
    UniqueHandle found(CreateFileW(toUtf16(path).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                   kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                   nullptr));
    const DWORD error = found.valid() ? ERROR_SUCCESS : GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    // The agent's own directory always lets the administrators read it; one that shuts them
    // out is someone else's.
    if (error != ERROR_SUCCESS && error != ERROR_ACCESS_DENIED) {
      return base::fail(win32Error("open " + path, error));
    }
    if (found.valid() && isAgentsDirectory(found.get(), lastNameOf(path))) return std::nullopt;
  }
  // Whatever its maker swaps in meanwhile is moved as it is: a link as the link.
  const std::string aside = path + ".untrusted-" + utcStamp();
  if (!MoveFileExW(toUtf16(path).c_str(), toUtf16(aside).c_str(), 0)) {
    return base::fail(win32Error("move state dir " + path + " aside to " + aside, GetLastError()));
  }
  return aside;
}

base::Result<bool> createDirectoryIfMissing(const std::string& path, const Protection& protection) {
  if (attributesOf(path) != INVALID_FILE_ATTRIBUTES) return false;
  // Protected from the first moment: no one gets a handle to it before its access is set.
  SECURITY_ATTRIBUTES attributes{sizeof attributes, protection.directoryDescriptor_.get(), FALSE};
  if (CreateDirectoryW(toUtf16(path).c_str(), &attributes)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) return false;
  return base::fail(win32Error("mkdir " + path, error));
}

base::Result<Directory> Directory::open(const std::string& path) {
  base::Result<UniqueHandle> handle = openDirectoryAt(path);
  if (!handle) return base::fail(handle.error());
  const Opened opened = examineOpened(handle->get(), lastNameOf(path));
  if (!opened.readable) return base::fail(win32Error("open " + path, GetLastError()));
  if (opened.link || !opened.directory) return base::fail("open " + path + ": not a directory");
  return Directory(path, std::move(*handle));
}

bool Directory::ownedByTrusted() const { return ownedByAdmin(handle_.get()); }

base::Status Directory::protect(const Protection& protection) const {
  const DWORD error = setOwnerAndAccess(handle_.get(), protection.owner_, protection.directoryAcl_,
                                        PROTECTED_DACL_SECURITY_INFORMATION);
  if (error != ERROR_SUCCESS) return base::fail(win32Error("SetSecurityInfo", error));
  return {};
}

std::vector<std::string> Directory::names() const {
  std::vector<std::string> names;
  forEachDirectoryRecord(handle_.get(), [&](const FILE_FULL_DIR_INFO& record) {
    const std::wstring_view name(record.FileName, record.FileNameLength / sizeof(wchar_t));
    if (name != L"." && name != L"..") names.push_back(toUtf8(name));
  });
  return names;
}

// The owner is read only when the entry is no link: under Wine the handle is the link's target.
EntryFacts Directory::examine(const std::string& name) const {
  const std::wstring wide = toUtf16(name);
  base::Result<UniqueHandle> entry =
      openRelative(handle_.get(), wide, READ_CONTROL | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                   kEntryOptions, "open " + joinPath(path_, name));
  if (!entry) return {};
  const Opened opened = examineOpened(entry->get(), wide);
  if (!opened.readable) return {};
  if (opened.link) return EntryFacts{true, false, false};
  return EntryFacts{false, ownedByAdmin(entry->get()), opened.directory};
}

// By path: only entries of a directory no one but the system and the administrators can write
// come here, and removeTree follows no link on its way down.
void Directory::removeEntry(const std::string& name) const {
  platform::removeTree(joinPath(path_, name));
}

bool Directory::holds(const std::string& name) const {
  base::Result<UniqueHandle> entry = openRelative(
      handle_.get(), toUtf16(name), FILE_READ_ATTRIBUTES, kEntryOptions, "open " + name);
  return entry || entry.error().find<FileMissing>() == nullptr;
}

void Directory::protectEntry(const std::string& name, const Protection& protection) const {
  const std::wstring wide = toUtf16(name);
  base::Result<UniqueHandle> entry =
      openRelative(handle_.get(), wide, READ_CONTROL | WRITE_DAC | WRITE_OWNER | SYNCHRONIZE,
                   kEntryOptions, "open " + joinPath(path_, name));
  if (!entry || openedThroughUnixLink(entry->get(), wide)) return;
  setOwnerAndAccess(entry->get(), protection.owner_, protection.childAcl_,
                    UNPROTECTED_DACL_SECURITY_INFORMATION);
}

std::optional<Directory> Directory::openEntry(const std::string& name) const {
  const std::wstring wide = toUtf16(name);
  const std::string path = joinPath(path_, name);
  base::Result<UniqueHandle> entry =
      openRelative(handle_.get(), wide, kDirectoryAccess, kDirectoryOptions, "open " + path);
  if (!entry) return std::nullopt;
  const Opened opened = examineOpened(entry->get(), wide);
  if (!opened.readable || opened.link || !opened.directory) return std::nullopt;
  return Directory(path, std::move(*entry));
}

}  // namespace tarnview::platform::state_dir
