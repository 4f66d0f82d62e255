/*
 * Reads and changes the process environment through the wide-character Windows calls, converting
 * from UTF-8 on the way in and back on the way out. getEnv and unsetEnv look at the last error to
 * tell a variable that is not set from other outcomes.
 */
#include <windows.h>

#include <cwchar>

#include "platform/processes/env.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {

std::optional<std::string> getEnv(const std::string& name) {
  const std::wstring wideName = toUtf16(name);
  // The size includes the NUL. For a value of 308 units the first call returns 309, the buffer
  // grows to that, and the second call returns 308, which is below 309 and ends the loop. A value
  // that grows between the calls just takes another round.
  std::wstring value(64, L'\0');
  for (;;) {
    // An empty value also returns 0, but leaves the last error alone.
    SetLastError(ERROR_SUCCESS);
    const DWORD n =
        GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (n < value.size()) {
      value.resize(n);
      return toUtf8(value);
    }
    value.resize(n);  // n counts the terminating NUL when the buffer was too small
  }
}

base::Status setEnv(const std::string& name, const std::string& value) {
  if (!SetEnvironmentVariableW(toUtf16(name).c_str(), toUtf16(value).c_str())) {
    return base::fail(win32Error("setenv " + name, GetLastError()));
  }
  return {};
}

base::Status unsetEnv(const std::string& name) {
  // A null value deletes the variable. Deleting one that is not set fails with
  // ERROR_ENVVAR_NOT_FOUND, which counts as success here.
  if (!SetEnvironmentVariableW(toUtf16(name).c_str(), nullptr) &&
      GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
    return base::fail(win32Error("unsetenv " + name, GetLastError()));
  }
  return {};
}

std::vector<std::string> environment() {
  std::vector<std::string> entries;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return entries;
  // Entries follow one another, each ended by a NUL, and an empty entry closes the block; the + 1
  // steps over the NUL.
  for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    entries.push_back(toUtf8(entry));
  }
  FreeEnvironmentStringsW(block);
  return entries;
}

}  // namespace tarnview::platform
