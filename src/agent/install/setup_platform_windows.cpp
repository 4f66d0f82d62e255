#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include "agent/install/setup_command.h"
#include "agent/install/setup_platform.h"
#include "platform/windows/utf16_windows.h"

namespace tarnview::agent {
namespace {

constexpr wchar_t kBoxTitle[] = L"Tarn View Setup";
// An OK button, brought to the front and kept above other windows, so that a box from the
// elevated copy is not lost behind the window that started it.
constexpr UINT kErrorBox = MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;
constexpr UINT kInformationBox = MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST;
static_assert(kErrorBox == 0x50010 && kInformationBox == 0x50040);

}  // namespace

bool startElevatedSetup(const std::string& executable) {
  const std::wstring file = platform::toUtf16(executable);
  const std::wstring arguments = L"setup " + platform::toUtf16(kElevatedSetupMarker);
  // Values above 32 mean the shell started it; a refused prompt gives ERROR_CANCELLED.
  const auto started = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"runas", file.c_str(), arguments.c_str(), nullptr, SW_SHOWNORMAL));
  return started > 32;
}

std::string elevationRefusedText(const std::string&) {
  return "Setup needs administrator approval to install the Tarn View service.\n\n"
         "Run the installer again and choose Yes when Windows asks.";
}

void showSetupBox(const std::string& text, bool error) {
  const std::wstring wide = platform::toUtf16(text);
  MessageBoxW(nullptr, wide.c_str(), kBoxTitle, error ? kErrorBox : kInformationBox);
}

}  // namespace tarnview::agent
