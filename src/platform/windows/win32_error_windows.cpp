/*
 * Turns Windows error codes into readable errors: win32Error puts the context before the text
 * messageText finds, or before the bare number when there is none.
 */
#include "platform/windows/win32_error_windows.h"

#include <windows.h>

#include <string>

#include "platform/windows/local_memory_windows.h"
#include "platform/windows/utf16_windows.h"

namespace tarnview::platform {

std::string messageText(unsigned long code, void* module) {
  // The call below passes no arguments, so IGNORE_INSERTS must leave placeholders such as %1 as
  // they stand.
  const DWORD source = module == nullptr ? FORMAT_MESSAGE_FROM_SYSTEM : FORMAT_MESSAGE_FROM_HMODULE;
  LocalMemory buffer;
  // With ALLOCATE_BUFFER the call takes where to put the text's address in place of a buffer.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | source | FORMAT_MESSAGE_IGNORE_INSERTS,
                     module, code, 0, reinterpret_cast<wchar_t*>(buffer.receive()), 0, nullptr);
  std::string text =
      length == 0 ? std::string()
                  : toUtf8(std::wstring_view(static_cast<const wchar_t*>(buffer.get()), length));
  // System messages usually end in CR LF: "Access is denied.\r\n" becomes "Access is denied."
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

base::Error win32Error(std::string_view context, unsigned long code) {
  std::string text = messageText(code);
  // A code without a message still shows up, as in "open x: Windows error 123456".
  if (text.empty()) text = "Windows error " + std::to_string(code);
  return base::Error(std::string(context) + ": " + text);
}

}  // namespace tarnview::platform
