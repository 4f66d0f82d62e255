#include "collectors/process/process_modules_windows.h"

// clang-format off
#include <windows.h>
#include <psapi.h>  // needs windows.h first
// clang-format on

#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::collectors {
namespace {

constexpr DWORD kLongestPath = 32768;
// A process that is still starting, or loading modules, can fail the listing for a moment.
constexpr int kListingAttempts = 4;

std::string modulesContext(std::int64_t pid) { return "modules of process " + std::to_string(pid); }

base::Error listingError(std::int64_t pid, DWORD code) {
  return platform::win32Error(modulesContext(pid), code).withPayload(ModuleListingFailure{code});
}

base::Result<std::vector<HMODULE>> moduleHandles(HANDLE process, std::int64_t pid) {
  std::vector<HMODULE> modules(256);
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < kListingAttempts; ++attempt) {
    DWORD needed = 0;
    const auto bytes = static_cast<DWORD>(modules.size() * sizeof(HMODULE));
    if (!EnumProcessModulesEx(process, modules.data(), bytes, &needed, LIST_MODULES_ALL)) {
      error = GetLastError();
      continue;
    }
    // Modules loaded between the two calls make the list grow; ask again with room for them.
    const bool complete = needed <= bytes;
    modules.resize(needed / sizeof(HMODULE) + (complete ? 0 : 16));
    if (complete) return modules;
    error = ERROR_INSUFFICIENT_BUFFER;
  }
  return base::fail(listingError(pid, error));
}

}  // namespace

base::Result<std::vector<std::string>> processModulePaths(std::int64_t pid) {
  const platform::UniqueHandle process(
      OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, static_cast<DWORD>(pid)));
  if (!process.valid()) return base::fail(listingError(pid, GetLastError()));
  base::Result<std::vector<HMODULE>> modules = moduleHandles(process.get(), pid);
  if (!modules) return base::fail(modules.error());
  std::vector<std::string> paths;
  std::wstring path(kLongestPath, L'\0');
  for (HMODULE module : *modules) {
    const DWORD size = GetModuleFileNameExW(process.get(), module, path.data(), kLongestPath);
    if (size == 0) continue;
    paths.push_back(platform::toUtf8(std::wstring_view(path.data(), size)));
  }
  return paths;
}

bool isProcessOwnFailure(const base::Error& error) {
  const ModuleListingFailure* failure = error.find<ModuleListingFailure>();
  return failure != nullptr &&
         (failure->code == ERROR_ACCESS_DENIED || failure->code == ERROR_INVALID_PARAMETER ||
          failure->code == ERROR_PARTIAL_COPY || failure->code == ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace tarnview::collectors
