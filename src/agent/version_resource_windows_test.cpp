// clang-format off
#include <windows.h>
#include <winver.h>
// clang-format on

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "agent/version.h"
#include "platform/windows/utf16_windows.h"

namespace tarnview::agent {
namespace {

using ::testing::HasSubstr;

// Looks up one string in a version block that is already loaded, and returns it as UTF-8, or an
// empty string when the name is absent or has no value.
std::string versionString(std::vector<char>& block, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  // The query names a single translation block, so strings stored under another language or code
  // page are not found.
  const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) return "";
  // For strings the length counts the terminating null, so "0.4.5" is reported as 6 and 5
  // characters are copied. The zero check above keeps this subtraction from wrapping.
  return platform::toUtf8(std::wstring(static_cast<const wchar_t*>(value), length - 1));
}

// Read back through the system's own version and resource functions, as Explorer and Windows
// Installer read them.
TEST(VersionResourceWindows, TheExecutableSaysWhatItIsAndAsksForNoElevation) {
  const char* exe = std::getenv("TARNVIEW_EXE");
  if (exe == nullptr) GTEST_SKIP() << "TARNVIEW_EXE is not set; CTest sets it";
  const std::wstring path = platform::toUtf16(exe);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource in " << exe;
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // Each 32-bit half packs two numbers, high word first: 0.4.5 is 0 and 4 in the MS half and 5 in
  // the high word of the LS half. The low word is left out because agentVersion has three parts.
  const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(HIWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(numbers, agentVersion);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_EQ(versionString(block, L"FileVersion"), agentVersion);
  EXPECT_EQ(versionString(block, L"ProductVersion"), agentVersion);
  EXPECT_EQ(versionString(block, L"ProductName"), "Tarn View Agent");
  EXPECT_EQ(versionString(block, L"CompanyName"), "Brindlework");
  EXPECT_EQ(versionString(block, L"OriginalFilename"), "tarnview.exe");

  // Mapping the file as data gives access to its resources without running any of its code.
  const HMODULE image = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  // Resource ID 1 is where Windows looks for an executable's own manifest.
  const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_NE(found, nullptr) << "no application manifest";
  const auto* text = static_cast<const char*>(LockResource(LoadResource(image, found)));
  // The resource is not null-terminated and lives in the mapped image, so it is copied by size
  // before FreeLibrary unmaps it.
  const std::string manifest(text, SizeofResource(image, found));
  FreeLibrary(image);
  EXPECT_THAT(manifest, HasSubstr(R"(requestedExecutionLevel level="asInvoker")"));
  EXPECT_THAT(manifest, HasSubstr("<longPathAware"));
  EXPECT_THAT(manifest, HasSubstr("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"));
}

}  // namespace
}  // namespace tarnview::agent
