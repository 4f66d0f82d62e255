#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "platform/files/open_file.h"
#include "platform/processes/env.h"
#include "platform/processes/executable.h"
#include "platform/windows/utf16_windows.h"
#include "testsupport/fake_tool.h"

namespace tarnview::testsupport {
namespace {

namespace fs = std::filesystem;

constexpr char kFixturesVariable[] = "TARNVIEW_FAKE_TOOL_FIXTURES";

std::wstring asideName(const std::string& path) {
  return platform::toUtf16(path + ".tarnview-original");
}

// Wine runs its own build of a system tool even when another program sits at the tool's path,
// unless the tool's load order says otherwise.
constexpr wchar_t kWineOverrides[] = L"Software\\Wine\\DllOverrides";

std::wstring fileName(const std::string& path) {
  return fs::path(platform::toUtf16(path)).filename().wstring();
}

// The value lives in the user's registry and outlasts the process, which is why the destructor
// calls forgetLoadOrder for each installed path.
void preferInstalledFile(const std::wstring& name) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kWineOverrides, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot open the Wine load order key";
    return;
  }
  const std::wstring order = L"native,builtin";
  // The size is in bytes and includes the terminating null, as REG_SZ data requires: 14 characters
  // plus one, at two bytes each, give 30.
  RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(order.c_str()),
                 static_cast<DWORD>((order.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

void forgetLoadOrder(const std::wstring& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kWineOverrides, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
    return;
  }
  RegDeleteValueW(key, name.c_str());
  RegCloseKey(key);
}

void writeFile(const std::string& path, const std::string& content, platform::OpenMode mode) {
  base::Result<platform::File> file = platform::File::open(path, mode);
  if (!file || !file->writeAll(content)) ADD_FAILURE() << "cannot write " << path;
}

}  // namespace

std::string testProgramPath(const std::string& fileName) {
  const base::Result<std::string> self = platform::executablePath();
  if (!self) return {};
  const fs::path path =
      fs::path(platform::toUtf16(*self)).parent_path() / platform::toUtf16(fileName);
  return platform::toUtf8(path.wstring());
}

KillableChild startProgramCopy(const std::string& program, const std::string& path,
                               const std::vector<std::string>& arguments,
                               const std::string& ready) {
  // Without an overwrite option copy_file throws when a file already exists at path, so each copy
  // needs a path of its own.
  fs::copy_file(platform::toUtf16(testProgramPath(program)), platform::toUtf16(path));
  auto child = KillableChild::start(path, arguments);
  if (!child) throw std::runtime_error(child.error().text());
  const bool started = child->readUntil(
      [&ready](const std::string& output) { return output.find(ready) != std::string::npos; },
      std::chrono::steady_clock::now() + std::chrono::seconds(20));
  // A false result also covers a child that closed its output early, hence the output in the
  // message. The throw destroys child, which kills the process if it still runs.
  if (!started) throw std::runtime_error(path + " did not start: " + child->output());
  return std::move(*child);
}

FakeTools::FakeTools() {
  // The variable belongs to the whole process, so keep one object alive at a time: a second would
  // redirect the first, and either destructor unsets it.
  if (!platform::setEnv(kFixturesVariable, fixtures_.path())) ADD_FAILURE() << "setenv failed";
}

FakeTools::~FakeTools() {
  (void)platform::unsetEnv(kFixturesVariable);
  for (const std::string& path : installed_) {
    const std::wstring target = platform::toUtf16(path);
    // A tool that was not there before leaves nothing aside, and goes again.
    if (!MoveFileExW(asideName(path).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      DeleteFileW(target.c_str());
    }
    forgetLoadOrder(fileName(path));
  }
}

void FakeTools::install(const std::string& path) {
  const std::wstring target = platform::toUtf16(path);
  std::error_code ignored;
  fs::create_directories(fs::path(target).parent_path(), ignored);
  // After a run that did not clean up, the file kept aside is still the original.
  if (GetFileAttributesW(asideName(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
    // When no tool exists at the path the move fails and leaves nothing aside, which is how the
    // destructor knows to delete the fake one instead of restoring.
    MoveFileExW(target.c_str(), asideName(path).c_str(), 0);
  }
  // FALSE lets the copy replace a file still at the target, such as a fake tool left by an earlier
  // run.
  if (!CopyFileW(platform::toUtf16(fakeToolPath()).c_str(), target.c_str(), FALSE)) {
    ADD_FAILURE() << "cannot install the fake tool at " << path << ": error " << GetLastError();
    return;
  }
  preferInstalledFile(fileName(path));
  installed_.push_back(path);
}

void FakeTools::respond(const std::string& tool, const std::string& match,
                        const std::string& output, int exitCode) {
  const std::string folder = fixtures_.path(tool);
  std::error_code ignored;
  fs::create_directories(testsupport::TempDir::utf8Path(folder), ignored);
  // The counter runs across all tools, so a file name is not reused within one object.
  const std::string file = "response-" + std::to_string(++responses_) + ".txt";
  writeFile(folder + "\\" + file, output, platform::OpenMode::Truncate);
  // Appending keeps the responses in call order, on which the first-match rule depends. A first
  // call with match "*" and exit code 0 adds "*", "response-1.txt" and "0", separated by tabs, so
  // match must hold no tab or line break.
  writeFile(folder + "\\manifest.txt", match + "\t" + file + "\t" + std::to_string(exitCode) + "\n",
            platform::OpenMode::Append);
}

}  // namespace tarnview::testsupport
