/*
 * Holds directories open by HANDLE, so that a walk goes down by name from a directory already
 * open. Both ways of opening stop at a reparse point instead of following it, and requireDirectory
 * then inspects the opened object itself, which leaves no gap between check and use. Listing turns
 * each directory record into an entry with kind, size and attributes. Ownership of a raw HANDLE
 * passes from the opening call through requireDirectory into the DirectoryHandle, which closes it.
 */
#include <windows.h>
#include <winternl.h>

#include <utility>
#include <vector>

#include "platform/files/directory_handle.h"
#include "platform/windows/native_directory_windows.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {
namespace {

// Sharing everything lets other processes read, write, rename and delete while a walk holds the
// directory open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Listing needs the first right and the attribute query in kindOfOpen the second; SYNCHRONIZE is
// required by the synchronous mode that openChild asks for.
constexpr ACCESS_MASK kListAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

HANDLE nativeOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The reparse tag comes with the attributes, so a link is told from a cloud folder.
FileKind kindOfOpen(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) {
    // A failed query counts as Other, so requireDirectory refuses what it could not examine.
    return FileKind::Other;
  }
  if ((info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      IsReparseTagNameSurrogate(info.ReparseTag)) {
    return FileKind::Link;
  }
  return (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory
                                                               : FileKind::Other;
}

// Takes over the handle: it is returned when it is a directory and closed otherwise, so callers
// must not close it after a failure.
base::Result<HANDLE> requireDirectory(HANDLE handle, const std::string& path) {
  if (kindOfOpen(handle) == FileKind::Directory) return handle;
  CloseHandle(handle);
  return base::fail("open directory " + path + ": not a directory (or a link to one)");
}

// The link test comes first because a junction or directory link also carries the directory
// attribute and would otherwise be entered as a directory. A reparse point whose tag does not
// stand for another name falls through and is judged by its other attributes.
FileKind kindOfEntry(const FILE_FULL_DIR_INFO& entry) {
  const DWORD attributes = entry.FileAttributes;
  // For a reparse point the EA size field holds the reparse tag.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(entry.EaSize)) {
    return FileKind::Link;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::Directory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return FileKind::Other;
  return FileKind::Regular;
}

void addEntry(DirectoryListing& listing, const FILE_FULL_DIR_INFO& entry) {
  // The record gives the length in bytes and the name has no terminating null: 10 bytes are 5
  // UTF-16 units.
  const std::wstring_view name(entry.FileName, entry.FileNameLength / sizeof(wchar_t));
  if (name == L"." || name == L"..") return;
  const FileInfo info{kindOfEntry(entry), static_cast<int64_t>(entry.EndOfFile.QuadPart),
                      entry.FileAttributes};
  listing.add(toUtf8(name), info, true);
}

}  // namespace

base::Result<DirectoryHandle> DirectoryHandle::open(const std::string& path) {
  // CreateFileW opens a directory only with the backup flag. The reparse flag opens a link itself,
  // so that requireDirectory can see and refuse it.
  const HANDLE handle =
      CreateFileW(toUtf16(path).c_str(), kListAccess, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return base::fail(win32Error("open directory " + path, GetLastError()));
  }
  base::Result<HANDLE> checked = requireDirectory(handle, path);
  if (!checked) return base::fail(checked.error());
  return DirectoryHandle(path, reinterpret_cast<std::intptr_t>(*checked));
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(std::exchange(other.handle_, kNone)),
      listed_(other.listed_) {}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNone) CloseHandle(nativeOf(handle_));
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, kNone);
    listed_ = other.listed_;
  }
  return *this;
}

DirectoryHandle::~DirectoryHandle() {
  if (handle_ != kNone) CloseHandle(nativeOf(handle_));
}

// Windows listings carry the metadata already; this is only for the rare entry without it.
base::Result<FileInfo> DirectoryHandle::statChild(std::string_view /*name*/,
                                                  const std::string& path) const {
  return statNoFollow(path);
}

base::Result<DirectoryHandle> DirectoryHandle::openChild(std::string_view name,
                                                         const std::string& path) const {
  // FILE_DIRECTORY_FILE already rejects plain files, but a junction counts as a directory and is
  // opened as itself, so the check below is still needed.
  base::Result<UniqueHandle> child =
      openRelative(nativeOf(handle_), toUtf16(name), kListAccess,
                   FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT |
                       FILE_OPEN_FOR_BACKUP_INTENT,
                   "open directory " + path);
  if (!child) return base::fail(child.error());
  // release gives up the UniqueHandle's ownership first; otherwise a refused handle would be
  // closed twice.
  base::Result<HANDLE> checked = requireDirectory(child->release(), path);
  if (!checked) return base::fail(checked.error());
  return DirectoryHandle(path, reinterpret_cast<std::intptr_t>(*checked));
}

base::Result<DirectoryListing> DirectoryHandle::list(std::size_t maxEntries) const {
  DirectoryListing listing(maxEntries);
  const bool whole = forEachDirectoryRecord(
      nativeOf(handle_), [&](const FILE_FULL_DIR_INFO& entry) { addEntry(listing, entry); });
  if (!whole) {
    // Read at once, before another call can replace the thread's last error.
    const DWORD error = GetLastError();
    // With no entry kept the failure is the result; otherwise the partial listing is returned,
    // marked incomplete.
    if (listing.entries().empty()) return base::fail(win32Error("list " + path_, error));
    listing.markIncomplete();
  }
  return listing;
}

}  // namespace tarnview::platform
