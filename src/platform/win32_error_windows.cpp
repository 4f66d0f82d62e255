/*
 * Turns a Windows error code into an error made of the caller's context and the system's message,
 * or the code's number when the system has no message for it.
 */
#include "platform/win32_error_windows.h"

#include <windows.h>

#include <string>

#include "platform/utf16_windows.h"

namespace tarnview::platform {
namespace {

std::string systemText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length == 0 ? std::string() : toUtf8(std::wstring_view(buffer, length));
  // The buffer is still null if formatting failed, which LocalFree accepts.
  LocalFree(buffer);
  // System messages usually end in a line break, which would otherwise end up inside the error
  // text.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text.empty() ? "Windows error " + std::to_string(code) : text;
}

}  // namespace

base::Error win32Error(std::string_view context, unsigned long code) {
  std::string text(context);
  text += ": ";
  text += systemText(code);
  return base::Error(std::move(text));
}

}  // namespace tarnview::platform
