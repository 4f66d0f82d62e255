/*
 * Lets Windows tests use Unix tools under Wine: one function translates a path through an export
 * of Wine's kernel32, the other starts a tool and polls the caller's condition for its effect.
 */
#include <windows.h>

#include <filesystem>
#include <memory>

#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wine_unix_tool.h"

namespace tarnview::testsupport {
namespace {

struct HeapText {
  void operator()(char* text) const { HeapFree(GetProcessHeap(), 0, text); }
};

}  // namespace

std::string unixPathOf(const std::string& path) {
  using UnixName = char* (*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  // Windows' own kernel32 lacks this export, which is how the result is "" there.
  if (unixName == nullptr) return {};
  const std::filesystem::path native = TempDir::utf8Path(path);
  // Only the parent is translated and the last element is appended as it stands, so that element
  // may be missing on disk.
  std::unique_ptr<char, HeapText> parent(unixName(native.parent_path().c_str()));
  if (!parent) return {};
  return std::string(parent.get()) + "/" + native.filename().string();
}

bool runUnixTool(const wchar_t* tool, const std::string& arguments,
                 const std::function<bool()>& done) {
  // The leading word fills the program name's place in the command line.
  std::wstring command = L"tool " + platform::toUtf16(arguments);
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(tool, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    return false;
  }
  platform::UniqueHandle process(started.hProcess);
  platform::UniqueHandle thread(started.hThread);
  // 500 tries with 20 ms between them give the tool about ten seconds.
  for (int tries = 0; tries < 500; ++tries) {
    if (done()) return true;
    Sleep(20);
  }
  return false;
}

}  // namespace tarnview::testsupport
