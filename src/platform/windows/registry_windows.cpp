/*
 * Wraps the Win32 registry calls in a move-only key object, converting names and text between
 * UTF-8 and UTF-16 and naming the key in its errors. Reads go through queryValue, which returns a
 * type and raw bytes; the typed readers check the type and then decode, with text left to
 * registry_text.h. Writes meet in setValue, and the string kinds pass through setText first to
 * gain their terminator. The access asked for at opening decides which later calls Windows allows
 * on the handle.
 */
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/windows/registry.h"
#include "platform/windows/registry_text.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {
namespace {

HKEY nativeRoot(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users:
      return HKEY_USERS;
  }
  // Reached only by a value that is none of the enumerators.
  return HKEY_LOCAL_MACHINE;
}

// For messages and path() only; the registry calls here take the root and the subkey separately.
std::string keyPath(RegistryRoot root, const std::string& subkey) {
  switch (root) {
    case RegistryRoot::LocalMachine:
      return "HKLM\\" + subkey;
    case RegistryRoot::Users:
      return "HKU\\" + subkey;
  }
  return subkey;
}

// The rights limit what works later: a key opened with QueryValues gives an empty list from
// subkeyNames, and subkeyCount needs the query right, so ListSubkeys alone is not enough for it.
REGSAM accessMask(RegistryAccess access) {
  switch (access) {
    case RegistryAccess::QueryValues:
      return KEY_QUERY_VALUE;
    case RegistryAccess::SetValues:
      return KEY_SET_VALUE;
    case RegistryAccess::ListSubkeys:
      return KEY_ENUMERATE_SUB_KEYS;
    case RegistryAccess::QueryValuesAndListSubkeys:
      return KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;
  }
  return KEY_QUERY_VALUE;
}

// The header keeps the handle as void* and so does without windows.h.
HKEY nativeKey(void* handle) { return static_cast<HKEY>(handle); }

// The bytes are as stored: text is still UTF-16 and may lack its terminator.
struct RawValue {
  DWORD type = REG_NONE;
  std::string bytes;
};

// The payload lets a caller recognise this refusal, and learn the size, without parsing the text.
base::Error tooLarge(const std::string& keyName, const std::string& name, DWORD size,
                     std::size_t maxBytes) {
  return base::Error("read registry value " + keyName + "\\" + name + ": " + std::to_string(size) +
                     " bytes, more than " + std::to_string(maxBytes))
      .withPayload(RegistryValueTooLarge{size});
}

// The system says a value's size before handing over its data, so a value over maxBytes is
// refused without any of it being read.
base::Result<RawValue> queryValue(HKEY key, const std::string& keyName, const std::string& name,
                                  std::size_t maxBytes = SIZE_MAX) {
  const std::wstring wideName = toUtf16(name);
  RawValue value;
  DWORD size = 0;
  // With a null data pointer this asks only for the type and the size.
  LSTATUS status = RegQueryValueExW(key, wideName.c_str(), nullptr, &value.type, nullptr, &size);
  // The value may grow between the calls; ask again until the buffer is large enough.
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    // Checked on every round, so growth cannot slip past the limit. With a limit of 12, a value
    // first seen at 10 bytes and then grown to 14 makes the next read return ERROR_MORE_DATA with
    // size 14, and this line refuses it.
    if (size > maxBytes) return base::fail(tooLarge(keyName, name, size, maxBytes));
    value.bytes.resize(size);
    status = RegQueryValueExW(key, wideName.c_str(), nullptr, &value.type,
                              reinterpret_cast<BYTE*>(value.bytes.data()), &size);
    if (status == ERROR_SUCCESS) {
      // The value may also have shrunk: if 10 bytes were announced and 6 were read, the unused 4
      // are cut off.
      value.bytes.resize(size);
      return value;
    }
  }
  // A value that does not exist ends here too, through the status of the first call.
  return base::fail(win32Error("read registry value " + keyName + "\\" + name, status));
}

base::Error unexpectedType(const std::string& keyName, const std::string& name, DWORD type) {
  return base::Error("read registry value " + keyName + "\\" + name + ": unexpected type " +
                     std::to_string(type));
}

base::Status setValue(HKEY key, const std::string& keyName, const std::string& name, DWORD type,
                      const void* data, std::size_t size) {
  const LSTATUS status = RegSetValueExW(key, toUtf16(name).c_str(), 0, type,
                                        static_cast<const BYTE*>(data), static_cast<DWORD>(size));
  if (status != ERROR_SUCCESS) {
    return base::fail(win32Error("set registry value " + keyName + "\\" + name, status));
  }
  return {};
}

// Wide text with its terminating NUL, as string values are stored.
base::Status setText(HKEY key, const std::string& keyName, const std::string& name, DWORD type,
                     const std::wstring& units) {
  // "abc" is written as 4 units, 8 bytes. The size comes from the string's length and not from a
  // search for a NUL, so the NULs between the entries of a REG_MULTI_SZ list are written as well.
  return setValue(key, keyName, name, type, units.c_str(), (units.size() + 1) * sizeof(wchar_t));
}

}  // namespace

base::Result<RegistryKey> RegistryKey::open(RegistryRoot root, const std::string& subkey,
                                            RegistryAccess access) {
  HKEY key = nullptr;
  // KEY_WOW64_64KEY gives a 32-bit process the same keys as a 64-bit one instead of the redirected
  // ones.
  const LSTATUS status = RegOpenKeyExW(nativeRoot(root), toUtf16(subkey).c_str(), 0,
                                       accessMask(access) | KEY_WOW64_64KEY, &key);
  if (status != ERROR_SUCCESS) {
    return base::fail(win32Error("open registry key " + keyPath(root, subkey), status));
  }
  return RegistryKey(keyPath(root, subkey), key);
}

base::Result<RegistryKey> RegistryKey::create(RegistryRoot root, const std::string& subkey) {
  HKEY key = nullptr;
  // An existing key is opened with its contents kept, and the caller is not told which of the two
  // happened. Non-volatile keys survive a restart.
  const LSTATUS status = RegCreateKeyExW(nativeRoot(root), toUtf16(subkey).c_str(), 0, nullptr,
                                         REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                                         nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) {
    return base::fail(win32Error("create registry key " + keyPath(root, subkey), status));
  }
  return RegistryKey(keyPath(root, subkey), key);
}

// The source is left with a null handle, so its destructor closes nothing and the key is closed
// once.
RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, nullptr)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  // Without this test, assigning an object to itself would close the key and then keep the closed
  // handle.
  if (this != &other) {
    if (handle_ != nullptr) RegCloseKey(nativeKey(handle_));
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

RegistryKey::~RegistryKey() {
  if (handle_ != nullptr) RegCloseKey(nativeKey(handle_));
}

base::Result<std::string> RegistryKey::readString(const std::string& name,
                                                  std::size_t maxBytes) const {
  auto value = queryValue(nativeKey(handle_), path_, name, maxBytes);
  if (!value) return base::fail(value.error());
  // Checked before decoding, since the bytes of another type would be read as if they were UTF-16.
  if (value->type != REG_SZ && value->type != REG_EXPAND_SZ) {
    return base::fail(unexpectedType(path_, name, value->type));
  }
  return registryText(value->bytes);
}

base::Result<std::uint64_t> RegistryKey::readInteger(const std::string& name) const {
  auto value = queryValue(nativeKey(handle_), path_, name);
  if (!value) return base::fail(value.error());
  // The length is tested along with the type because the registry does not enforce it; a shorter
  // value would make the copy read past its bytes.
  if (value->type == REG_DWORD && value->bytes.size() == 4) {
    std::uint32_t number = 0;
    std::memcpy(&number, value->bytes.data(), 4);
    // Widened without a sign: a stored 0xFFFFFFFF is returned as 4294967295.
    return number;
  }
  if (value->type == REG_QWORD && value->bytes.size() == 8) {
    std::uint64_t number = 0;
    std::memcpy(&number, value->bytes.data(), 8);
    return number;
  }
  // A REG_DWORD or REG_QWORD of the wrong length also ends here, so the type named in the text can
  // be an integer one.
  return base::fail(unexpectedType(path_, name, value->type));
}

base::Result<std::vector<std::string>> RegistryKey::readStrings(const std::string& name) const {
  auto value = queryValue(nativeKey(handle_), path_, name);
  if (!value) return base::fail(value.error());
  if (value->type != REG_MULTI_SZ) return base::fail(unexpectedType(path_, name, value->type));
  return registryStrings(value->bytes);
}

std::vector<std::string> RegistryKey::subkeyNames(std::size_t limit) const {
  std::vector<std::string> names;
  // Key names are at most 255 characters.
  wchar_t name[256];
  // A limit of 0 makes no call at all.
  for (DWORD index = 0; names.size() < limit; ++index) {
    // Going in, this is the buffer's size with room for the NUL; coming out, the name's length
    // without it. It must be set again each round, or a 3-character name would leave the next call
    // room for only 3.
    DWORD length = 256;
    const LSTATUS status =
        RegEnumKeyExW(nativeKey(handle_), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // The normal end of the list and a real failure both stop here, and the caller cannot tell
    // them apart.
    if (status != ERROR_SUCCESS) break;
    names.push_back(toUtf8(std::wstring_view(name, length)));
  }
  return names;
}

base::Result<std::size_t> RegistryKey::subkeyCount() const {
  DWORD count = 0;
  const LSTATUS status =
      RegQueryInfoKeyW(nativeKey(handle_), nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return base::fail(win32Error("query registry key " + path_, status));
  return count;
}

const std::string& RegistryKey::path() const { return path_; }

base::Status RegistryKey::setString(const std::string& name, const std::string& value) {
  return setText(nativeKey(handle_), path_, name, REG_SZ, toUtf16(value));
}

base::Status RegistryKey::setExpandString(const std::string& name, const std::string& value) {
  return setText(nativeKey(handle_), path_, name, REG_EXPAND_SZ, toUtf16(value));
}

// Stores exactly 4 bytes, the length that readInteger demands for this type; setQWord likewise
// stores 8.
base::Status RegistryKey::setDWord(const std::string& name, std::uint32_t value) {
  return setValue(nativeKey(handle_), path_, name, REG_DWORD, &value, sizeof value);
}

base::Status RegistryKey::setQWord(const std::string& name, std::uint64_t value) {
  return setValue(nativeKey(handle_), path_, name, REG_QWORD, &value, sizeof value);
}

base::Status RegistryKey::setStrings(const std::string& name,
                                     const std::vector<std::string>& values) {
  // {"a", "b"} becomes a, NUL, b, NUL and, with the closing NUL, 5 units or 10 bytes. An empty
  // list is stored as a single NUL, which readStrings turns back into no strings.
  std::wstring units;
  for (const std::string& value : values) {
    units += toUtf16(value);
    units += L'\0';
  }
  // setText adds the NUL that ends the list.
  return setText(nativeKey(handle_), path_, name, REG_MULTI_SZ, units);
}

// The bytes are stored as they are, with no terminator added and no conversion.
base::Status RegistryKey::setBinary(const std::string& name, const std::string& bytes) {
  return setValue(nativeKey(handle_), path_, name, REG_BINARY, bytes.data(), bytes.size());
}

// Deleting a value that does not exist is reported as an error.
base::Status RegistryKey::deleteValue(const std::string& name) {
  const LSTATUS status = RegDeleteValueW(nativeKey(handle_), toUtf16(name).c_str());
  if (status != ERROR_SUCCESS) {
    return base::fail(win32Error("delete registry value " + path_ + "\\" + name, status));
  }
  return {};
}

// Works from the root and not from an open RegistryKey; a subkey that does not exist is an error
// here as well.
base::Status deleteRegistryTree(RegistryRoot root, const std::string& subkey) {
  const LSTATUS status = RegDeleteTreeW(nativeRoot(root), toUtf16(subkey).c_str());
  if (status != ERROR_SUCCESS) {
    return base::fail(win32Error("delete registry key " + keyPath(root, subkey), status));
  }
  return {};
}

}  // namespace tarnview::platform
