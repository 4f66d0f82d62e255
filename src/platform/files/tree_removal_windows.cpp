#include <windows.h>
#include <winternl.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/files/tree_removal.h"
#include "platform/windows/native_directory_windows.h"
#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"

// Each entry is opened relative to the handle of its directory with FILE_OPEN_REPARSE_POINT and
// deleted through its own handle, so no path is ever looked up again once its directory is open.
namespace tarnview::platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Each level holds a handle and a stack frame; a planted tree deeper than this keeps its
// deepest levels.
constexpr int kRemovalDepth = 256;
constexpr ACCESS_MASK kDeleteAccess =
    DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
// Listing a directory needs FILE_LIST_DIRECTORY, which for a file is the right to read it.
constexpr ACCESS_MASK kListAndDeleteAccess = kDeleteAccess | FILE_LIST_DIRECTORY;
constexpr ULONG kOpenOptions =
    FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT;

DWORD attributesOf(HANDLE handle) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) {
    return INVALID_FILE_ATTRIBUTES;
  }
  return info.FileAttributes;
}

bool isReparsePoint(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

struct Entry {
  std::wstring name;
  DWORD attributes;  // as the directory lists them
};

std::vector<Entry> entriesOf(HANDLE directory) {
  std::vector<Entry> entries;
  forEachDirectoryRecord(directory, [&](const FILE_FULL_DIR_INFO& record) {
    std::wstring_view name(record.FileName, record.FileNameLength / sizeof(wchar_t));
    if (name != L"." && name != L"..") {
      entries.push_back({std::wstring(name), record.FileAttributes});
    }
  });
  return entries;
}

// Marks the open file for deletion; it goes when its last handle closes. A read-only file
// refuses that until the attribute is gone (0 would mean "leave the attributes as they are").
void deleteOpen(HANDLE handle, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = (attributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
  }
  FILE_DISPOSITION_INFO disposition{TRUE};
  SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

UniqueHandle openEntry(HANDLE directory, const std::wstring& name) {
  base::Result<UniqueHandle> entry =
      openRelative(directory, name, kListAndDeleteAccess, kOpenOptions, "open");
  if (!entry) entry = openRelative(directory, name, kDeleteAccess, kOpenOptions, "open");
  return entry ? std::move(*entry) : UniqueHandle();
}

// `listed` is what was seen of the file before it was opened. When that was a link and the open
// file is not one, the system followed the link despite being asked not to (Wine does): the
// handle is the link's target, and nothing is done through it.
void removeOpen(HANDLE handle, DWORD listed, int depthLeft) {
  const DWORD attributes = attributesOf(handle);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (isReparsePoint(listed) && !isReparsePoint(attributes)) return;
  const bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (directory && !isReparsePoint(attributes) && depthLeft > 0) {
    for (const Entry& entry : entriesOf(handle)) {
      UniqueHandle opened = openEntry(handle, entry.name);
      if (opened.valid()) removeOpen(opened.get(), entry.attributes, depthLeft - 1);
    }
  }
  deleteOpen(handle, attributes);
}

UniqueHandle openTop(const std::wstring& path, ACCESS_MASK access) {
  return UniqueHandle(CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
}

}  // namespace

void removeTree(const std::string& path) {
  const std::wstring wide = toUtf16(path);
  const DWORD listed = GetFileAttributesW(wide.c_str());
  if (listed == INVALID_FILE_ATTRIBUTES) return;
  UniqueHandle top = openTop(wide, kListAndDeleteAccess);
  if (!top.valid()) top = openTop(wide, kDeleteAccess);
  if (top.valid()) removeOpen(top.get(), listed, kRemovalDepth);
}

}  // namespace tarnview::platform
