#include "collectors/process/memory_read_guard_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "base/unicode/unicode.h"
#include "collectors/process/module_listing.h"
#include "collectors/process/process_details_windows.h"
#include "collectors/process/process_snapshot_windows.h"
#include "platform/files/system32.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/wine_windows.h"
#include "testsupport/fake_tool.h"
#include "testsupport/temp_dir.h"

namespace tarnview::collectors {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A program at a path of the system directory for the lifetime of the object; a file that was
// there is kept aside until then.
class InSystemDirectory {
 public:
  explicit InSystemDirectory(const std::string& name)
      : path_(platform::system32(name)), aside_(path_ + ".tarnview-aside") {
    MoveFileExW(platform::toUtf16(path_).c_str(), platform::toUtf16(aside_).c_str(), 0);
  }
  ~InSystemDirectory() {
    DeleteFileW(platform::toUtf16(path_).c_str());
    MoveFileExW(platform::toUtf16(aside_).c_str(), platform::toUtf16(path_).c_str(), 0);
  }
  InSystemDirectory(const InSystemDirectory&) = delete;
  InSystemDirectory& operator=(const InSystemDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string aside_;
};

// Wine's own service manager: a real critical process, at its place in the system directory.
std::optional<std::int64_t> runningServiceManager() {
  const auto snapshot = processSnapshot();
  if (!snapshot) return std::nullopt;
  for (const SnapshotProcess& process : *snapshot) {
    if (base::unicode::equalFold(processImagePath(process.pid),
                                 platform::system32("services.exe"))) {
      return process.pid;
    }
  }
  return std::nullopt;
}

// The same program, holding llama.dll, as the local security authority in the system directory
// and as python.exe elsewhere: only the second is read.
TEST(MemoryReadGuardWindows, TheSecurityAuthorityAndCriticalProcessesAreNeverRead) {
  // The test puts a program of its own in place of the security authority's executable.
  if (!platform::runningUnderWine()) GTEST_SKIP() << "only in a Wine prefix of the tests' own";
  const std::string library = testsupport::testProgramPath("llama.dll");
  InSystemDirectory lsassPath("lsass.exe");
  testsupport::KillableChild lsass =
      testsupport::startProgramCopy("library_holder.exe", lsassPath.path(), {library}, "loaded");
  testsupport::TempDir dir;
  testsupport::KillableChild python = testsupport::startProgramCopy(
      "library_holder.exe", dir.path("python.exe"), {library}, "loaded");
  std::vector<std::int64_t> refused{lsass.pid()};
  const std::optional<std::int64_t> services = runningServiceManager();
  // Every Wine prefix runs its own service manager.
  ASSERT_TRUE(services.has_value());
  refused.push_back(*services);

  for (const std::int64_t pid : refused) {
    const auto opened = openForMemoryReading(pid);
    ASSERT_FALSE(opened.has_value()) << pid;
    EXPECT_THAT(opened.error().text(), HasSubstr("refused, it is a critical system process"));
    const MemoryReadFailure* failure = opened.error().find<MemoryReadFailure>();
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->code, static_cast<unsigned long>(ERROR_ACCESS_DENIED));
    // Not handed to a tool either.
    EXPECT_FALSE(failure->checked);
  }
  const auto opened = openForMemoryReading(python.pid());
  ASSERT_TRUE(opened.has_value()) << opened.error().text();
  EXPECT_TRUE(opened->valid());

  std::vector<std::int64_t> pids = refused;
  pids.push_back(python.pid());
  LookSchedule schedule(std::chrono::seconds(60), pids.size());
  const ModuleListing listing = listModules(pids, schedule);
  EXPECT_EQ(listing.lookedInto, pids.size());
  EXPECT_THAT(listing.cut, IsEmpty());
  ASSERT_EQ(listing.modules.size(), 1u);
  EXPECT_THAT(listing.modules.at(python.pid()), ::testing::Contains(library));

  // Wine does not answer the limited-rights command line query, so there the command line comes
  // from the process's memory only, and the security authority's stays unread.
  EXPECT_THAT(processCommandLine(python.pid()), HasSubstr("llama.dll"));
  EXPECT_EQ(processCommandLine(lsass.pid()), "");
}

}  // namespace
}  // namespace tarnview::collectors
