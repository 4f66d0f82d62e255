/*
 * Detects under Wine that a handle was reached through a link, by comparing the last element of
 * the handle's own file name with the name asked for.
 */
#include "platform/windows/unix_link_windows.h"

#include <cstdint>
#include <vector>

#include "platform/windows/wine_windows.h"

namespace tarnview::platform {

bool openedThroughUnixLink(HANDLE handle, std::wstring_view name) {
  if (name.empty() || !runningUnderWine()) return false;
  // 64-bit elements keep the buffer aligned for FILE_NAME_INFO.
  std::vector<std::uint64_t> buffer((sizeof(FILE_NAME_INFO) + 65536) / sizeof(std::uint64_t));
  auto* info = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
  if (!GetFileInformationByHandleEx(handle, FileNameInfo, info,
                                    static_cast<DWORD>(buffer.size() * sizeof buffer[0]))) {
    return false;
  }
  // FileNameLength counts bytes, hence the division.
  std::wstring_view opened(info->FileName, info->FileNameLength / sizeof(wchar_t));
  if (const std::size_t slash = opened.find_last_of(L'\\'); slash != std::wstring_view::npos) {
    opened.remove_prefix(slash + 1);
  }
  // Case is ignored, so opening "README" where the file is "readme" does not count as a link.
  return CompareStringOrdinal(opened.data(), static_cast<int>(opened.size()), name.data(),
                              static_cast<int>(name.size()), TRUE) != CSTR_EQUAL;
}

}  // namespace tarnview::platform
