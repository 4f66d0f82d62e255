#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/files/open_file_windows.h"
#include "platform/files/path.h"
#include "platform/processes/elevation.h"
#include "platform/state_protection/state_directory.h"
#include "platform/state_protection/trusted_owner_windows.h"
#include "platform/windows/local_memory_windows.h"
#include "platform/windows/native_directory_windows.h"
#include "platform/windows/ntdll_windows.h"
#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/unix_link_windows.h"
#include "platform/windows/win32_error_windows.h"
#include "platform/windows/wine_windows.h"

namespace tarnview::platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Enough to list, to open entries relative to it and to read the owner.
constexpr ACCESS_MASK kDirectoryAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;
constexpr ULONG kDirectoryOptions = FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT |
                                    FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT;
// Synchronous, so that File's ReadFile and WriteFile calls work on the handle as on its own.
constexpr ULONG kFileOptions =
    FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT;
// Files or directories, the entry itself whatever it is.
constexpr ULONG kEntryOptions = FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT;

using NtSetInformationFileFunction = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG,
                                                      FILE_INFORMATION_CLASS);
using RtlNtStatusToDosErrorFunction = ULONG(NTAPI*)(NTSTATUS);

HANDLE nativeOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// One entry of the directory: a separator would pass through whatever links lie on the way, a
// colon would open a stream.
base::Status checkName(std::string_view name, const std::string& context) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("\\/:") != std::string_view::npos) {
    return base::fail(context + ": \"" + std::string(name) + "\" is not a name in the directory");
  }
  return {};
}

bool attributesOf(HANDLE handle, FILE_ATTRIBUTE_TAG_INFO& info) {
  return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info);
}

// An agent without elevation keeps its state under the user's profile, owned by that user.
bool trustedStateOwner(PSID owner) {
  return trustedOwner(owner) || (!IsRoot() && isProcessUser(owner));
}

base::Status checkOwner(HANDLE handle, const std::string& path) {
  PSID owner = nullptr;
  LocalMemory descriptor;
  const DWORD error = GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                      nullptr, nullptr, nullptr, descriptor.receive());
  if (error != ERROR_SUCCESS) return base::fail(win32Error("owner of " + path, error));
  if (owner == nullptr) return base::fail("open " + path + ": it has no owner");
  if (trustedStateOwner(owner)) return {};
  LocalMemory text;
  std::string sid = "an unknown user";
  if (ConvertSidToStringSidW(owner, reinterpret_cast<LPWSTR*>(text.receive()))) {
    sid = toUtf8(static_cast<const wchar_t*>(text.get()));
  }
  return base::fail("open " + path + ": owned by " + sid +
                    ", neither the system, the administrators nor this user");
}

// What `handle` holds, opened as `name`, must be that entry itself, no reparse point, a
// directory when `directory` and of a trusted owner.
base::Status checkOpened(HANDLE handle, std::wstring_view name, bool directory,
                         const std::string& path) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!attributesOf(handle, info)) {
    return base::fail(win32Error("attributes of " + path, GetLastError()));
  }
  if ((info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      openedThroughUnixLink(handle, name)) {
    return base::fail("open " + path + ": a link or reparse point");
  }
  if (directory && (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return base::fail("open " + path + ": not a directory");
  }
  return checkOwner(handle, path);
}

bool setAttributes(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO basic{};  // times of zero stay as they are
  // FILE_ATTRIBUTE_NORMAL is only valid alone; zero would mean "no change".
  basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
}

DWORD withoutReadOnly(DWORD attributes) {
  return attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
}

// Windows refuses to replace a read-only file, which Unix does not mind. The entry at `name`
// loses the attribute; a missing one needs nothing.
base::Status makeReplaceable(HANDLE directory, std::wstring_view name, const std::string& context) {
  base::Result<UniqueHandle> target = openRelative(
      directory, name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kEntryOptions, context);
  if (!target) {
    if (target.error().find<FileMissing>() != nullptr) return {};
    return base::fail(target.error());
  }
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!attributesOf(target->get(), info)) return base::fail(win32Error(context, GetLastError()));
  // Under Wine the handle may be a link's target, which is none of this directory's business.
  if ((info.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0 ||
      openedThroughUnixLink(target->get(), name)) {
    return {};
  }
  if (!setAttributes(target->get(), withoutReadOnly(info.FileAttributes))) {
    return base::fail(win32Error(context, GetLastError()));
  }
  return {};
}

}  // namespace

base::Result<StateDirectory> StateDirectory::open(const std::string& path) {
  const HANDLE handle =
      CreateFileW(toUtf16(path).c_str(), kDirectoryAccess, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return base::fail(fileError("open " + path, GetLastError()));
  UniqueHandle opened(handle);
  const std::wstring name = toUtf16(lastPathElement(nativePathStyle(), path));
  if (base::Status checked = checkOpened(opened.get(), name, true, path); !checked) {
    return base::fail(checked.error());
  }
  return StateDirectory(path, reinterpret_cast<std::intptr_t>(opened.release()));
}

StateDirectory::StateDirectory(StateDirectory&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, kNone)) {}

StateDirectory& StateDirectory::operator=(StateDirectory&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNone) CloseHandle(nativeOf(handle_));
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, kNone);
  }
  return *this;
}

StateDirectory::~StateDirectory() {
  if (handle_ != kNone) CloseHandle(nativeOf(handle_));
}

// The mode bits have no meaning here: the directory inherits this one's access list.
base::Result<StateDirectory> StateDirectory::openOrMakeDirectory(std::string_view name,
                                                                 unsigned /*mode*/) const {
  const std::string path = joinPath(path_, name);
  if (base::Status valid = checkName(name, "open " + path); !valid) {
    return base::fail(valid.error());
  }
  const std::wstring wide = toUtf16(name);
  base::Result<UniqueHandle> opened = openRelative(nativeOf(handle_), wide, kDirectoryAccess,
                                                   kDirectoryOptions, "open " + path, FILE_OPEN_IF);
  if (!opened) return base::fail(opened.error());
  if (base::Status checked = checkOpened(opened->get(), wide, true, path); !checked) {
    return base::fail(checked.error());
  }
  return StateDirectory(path, reinterpret_cast<std::intptr_t>(opened->release()));
}

base::Result<File> StateDirectory::openFile(std::string_view name, OpenMode mode,
                                            unsigned permissions) const {
  const std::string path = joinPath(path_, name);
  if (base::Status valid = checkName(name, "open " + path); !valid) {
    return base::fail(valid.error());
  }
  const std::wstring wide = toUtf16(name);
  const ULONG attributes =
      (permissions & 0200) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  // Never emptied on opening: only once it is known to be no link.
  base::Result<UniqueHandle> opened =
      openRelative(nativeOf(handle_), wide, accessFor(mode) | READ_CONTROL, kFileOptions,
                   "open " + path, mode == OpenMode::Read ? FILE_OPEN : FILE_OPEN_IF, attributes);
  if (!opened) return base::fail(opened.error());
  if (base::Status checked = checkOpened(opened->get(), wide, false, path); !checked) {
    return base::fail(checked.error());
  }
  if (mode == OpenMode::Truncate) {
    FILE_END_OF_FILE_INFO end{};
    if (!SetFileInformationByHandle(opened->get(), FileEndOfFileInfo, &end, sizeof end)) {
      return base::fail(win32Error("truncate " + path, GetLastError()));
    }
  }
  return File(path, reinterpret_cast<std::intptr_t>(opened->release()));
}

base::Result<FileInfo> StateDirectory::stat(std::string_view name) const {
  const std::string path = joinPath(path_, name);
  if (base::Status valid = checkName(name, "stat " + path); !valid) {
    return base::fail(valid.error());
  }
  const std::wstring wide = toUtf16(name);
  base::Result<UniqueHandle> opened =
      openRelative(nativeOf(handle_), wide, FILE_READ_ATTRIBUTES, kEntryOptions, "stat " + path);
  if (!opened) return base::fail(opened.error());
  FILE_ATTRIBUTE_TAG_INFO tag{};
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!attributesOf(opened->get(), tag) || !GetFileInformationByHandle(opened->get(), &facts)) {
    return base::fail(win32Error("stat " + path, GetLastError()));
  }
  FileInfo info;
  info.attributes = tag.FileAttributes;
  info.size =
      static_cast<int64_t>((static_cast<uint64_t>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow);
  info.device = facts.dwVolumeSerialNumber;
  info.fileNumber = (static_cast<uint64_t>(facts.nFileIndexHigh) << 32) | facts.nFileIndexLow;
  if (((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
       IsReparseTagNameSurrogate(tag.ReparseTag)) ||
      openedThroughUnixLink(opened->get(), wide)) {
    info.kind = FileKind::Link;
  } else if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    info.kind = FileKind::Directory;
  } else if ((tag.FileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    info.kind = FileKind::Other;
  } else {
    info.kind = FileKind::Regular;
  }
  return info;
}

base::Status StateDirectory::rename(std::string_view from, std::string_view to) const {
  static const auto setInformation =
      ntdllFunction<NtSetInformationFileFunction>("NtSetInformationFile");
  static const auto toWin32 = ntdllFunction<RtlNtStatusToDosErrorFunction>("RtlNtStatusToDosError");
  const std::string context = "rename " + joinPath(path_, from) + " " + joinPath(path_, to);
  if (base::Status valid = checkName(from, context); !valid) return valid;
  if (base::Status valid = checkName(to, context); !valid) return valid;
  if (setInformation == nullptr || toWin32 == nullptr) {
    return base::fail(context + ": NtSetInformationFile is not available");
  }
  const std::wstring source = toUtf16(from);
  const std::wstring target = toUtf16(to);
  base::Result<UniqueHandle> opened =
      openRelative(nativeOf(handle_), source, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                   kEntryOptions | FILE_SYNCHRONOUS_IO_NONALERT, context);
  if (!opened) return base::fail(opened.error());
  if (openedThroughUnixLink(opened->get(), source)) {
    return base::fail(context + ": a Unix link, which Wine moves only together with its target");
  }
  if (base::Status replaceable = makeReplaceable(nativeOf(handle_), target, context);
      !replaceable) {
    return replaceable;
  }
  // The new name is relative to the held directory, as the old one was; Wine's
  // SetFileInformationByHandle would take it from the current directory instead.
  std::vector<std::uint64_t> buffer(
      (sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t)) / sizeof(std::uint64_t) + 1);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nativeOf(handle_);
  info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::copy(target.begin(), target.end(), info->FileName);
  IO_STATUS_BLOCK status{};
  const NTSTATUS result =
      setInformation(opened->get(), &status, info,
                     static_cast<ULONG>(buffer.size() * sizeof buffer[0]), FileRenameInformation);
  if (result < 0) return base::fail(win32Error(context, toWin32(result)));
  return {};
}

base::Status StateDirectory::remove(std::string_view name) const {
  const std::string path = joinPath(path_, name);
  const std::string context = "remove " + path;
  if (base::Status valid = checkName(name, context); !valid) return valid;
  const std::wstring wide = toUtf16(name);
  base::Result<UniqueHandle> opened = openRelative(
      nativeOf(handle_), wide, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
      kEntryOptions | FILE_SYNCHRONOUS_IO_NONALERT, context);
  if (!opened) return base::fail(opened.error());
  // Deleting what Wine opened would delete the link's target.
  if (openedThroughUnixLink(opened->get(), wide)) {
    return base::fail(context + ": a Unix link, which Wine removes only together with its target");
  }
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!attributesOf(opened->get(), info)) return base::fail(win32Error(context, GetLastError()));
  const DWORD attributes = info.FileAttributes;
  // A link to a directory goes as the link it is; a directory itself is no file.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return base::fail(context + ": a directory");
  }
  const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  // A read-only file refuses deletion until the attribute is gone.
  if (readOnly && !setAttributes(opened->get(), withoutReadOnly(attributes))) {
    return base::fail(win32Error(context, GetLastError()));
  }
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (!SetFileInformationByHandle(opened->get(), FileDispositionInfo, &disposition,
                                  sizeof disposition)) {
    const DWORD error = GetLastError();
    if (readOnly) setAttributes(opened->get(), attributes);
    return base::fail(win32Error(context, error));
  }
  if (!runningUnderWine()) return {};
  // Wine deletes on closing, by the path the file was opened by, and says nothing when that
  // path no longer leads to it (the directory was moved).
  opened->reset();
  if (openRelative(nativeOf(handle_), wide, FILE_READ_ATTRIBUTES, kEntryOptions, context)) {
    return base::fail(context + ": still there after deletion (Wine deletes by path)");
  }
  return {};
}

}  // namespace tarnview::platform
