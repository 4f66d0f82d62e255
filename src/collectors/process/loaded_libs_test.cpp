/*
 * Tests the name rule and the listing of modules without touching real processes or real time. A
 * recording lister returns fixed paths and moves a fake clock, and the schedule reads that same
 * clock, so running out of time can be played through exactly. The log is captured where a test
 * must show what was reported as cut or left out.
 */
#include "collectors/process/loaded_libs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testsupport/captured_log.h"

namespace tarnview::collectors {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(NameHasPrefix, AcceptsTheNameOrASeparatorAfterThePrefix) {
  // A prefix counts only at the start of the name and only up to a separator: "pythonw" goes on
  // with a letter, "python x" with a space and "cpython" begins differently. The non-ASCII cases
  // check that whole characters are compared, so a lone first byte of a two-byte letter doesn't
  // match that letter.
  const struct {
    std::string_view name;
    std::string_view prefix;
    bool want;
  } cases[] = {
      {"python", "python", true},
      {"PYTHON3", "python", true},
      {"python3.11", "python", true},
      {"python_embed", "python", true},
      {"python-x", "python", true},
      {"node", "Node", true},
      {"pythonw", "python", false},
      {"python x", "python", false},
      {"pyth", "python", false},
      {"cpython", "python", false},
      {"LM Studio", "lm studio", true},
      {"python\xc3\xa9", "python", false},
      {"\u00c9cole-2", "\u00e9cole", true},
      {"\u00c9colier", "\u00e9cole", false},
      {"\xc3", "\xc3\xa9", false},
      {"", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nameHasPrefix(c.name, c.prefix), c.want) << c.name << " / " << c.prefix;
  }
}

// Records the ids it is asked for and answers for those with fixed module lists; each process
// looked into moves the clock by `cost`, or to the end of its share when that comes first.
struct RecordingLister {
  // One entry per call of the lister, so a test can check both the number of calls and the order
  // of the ids.
  std::vector<std::vector<int64_t>> calls;
  ModulePaths answer;
  // The fake time, moved on by the lister and read through clock().
  std::chrono::steady_clock::time_point now;
  std::chrono::nanoseconds cost{0};

  ModuleLister lister() {
    // The function captures this, so its copies all record into the same object, which must
    // outlive them.
    return [this](const std::vector<int64_t>& pids, LookSchedule& schedule) {
      calls.push_back(pids);
      ModuleListing listing;
      for (const int64_t pid : pids) {
        const std::optional<LookSchedule::TimePoint> share = schedule.nextShare();
        if (!share) break;
        ++listing.lookedInto;
        // This must be decided before the clock moves. A cost that ends exactly at the share is
        // not a cut.
        if (now + cost > *share) listing.cut.push_back(pid);
        now = std::min(now + cost, *share);
        // A process that was cut still delivers its modules, as a partly read one would.
        if (const auto found = answer.find(pid); found != answer.end()) {
          listing.modules.insert(*found);
        }
      }
      return listing;
    };
  }
  SteadyClock clock() {
    return [this] { return now; };
  }
};

TEST(LoadedLibs, ListsEveryProcessTheRuntimesFirstAndSortsByProcessThenPath) {
  const std::vector<Process> processes{
      {20, 1, "", "/usr/bin/python3", "python3", ""},
      {9, 1, "", "", "nodemon", ""},
      {7, 1, "", "", "node", ""},
      {3, 1, "", "", "bash", ""},
  };
  RecordingLister modules;
  modules.answer = {{20, {"/lib/b.so", "/lib/B.so"}}, {7, {"/z.so", "/a.so"}}};
  const std::vector<LoadedLib> libs = LoadedLibs(processes, {"python", "node"},
                                                 std::chrono::seconds(15), modules.lister(),
                                                 modules.clock());
  ASSERT_EQ(modules.calls.size(), 1u);
  // 20 and 7 match a prefix and move to the front in list order. "nodemon" begins with "node" but
  // goes on with a letter, so 9 stays with the others.
  EXPECT_EQ(modules.calls[0], (std::vector<int64_t>{20, 7, 9, 3}));
  // The paths were supplied in the opposite order; "B" sorts before "b" because bytes are
  // compared.
  EXPECT_EQ(libs, (std::vector<LoadedLib>{{7, "node", "/a.so"},
                                          {7, "node", "/z.so"},
                                          {20, "python3", "/lib/B.so"},
                                          {20, "python3", "/lib/b.so"}}));

  // Without prefixes no process is preferred, and the ids go out in list order.
  LoadedLibs(processes, {}, std::chrono::seconds(15), modules.lister(), modules.clock());
  EXPECT_EQ(modules.calls[1], (std::vector<int64_t>{20, 9, 7, 3}));
}

// 45 interpreters started earlier, each taking all the time it is given, no longer hide a
// later process of another name: each is cut at its share and the log names them.
TEST(LoadedLibs, SlowProcessesCostTheirShareAndALaterHolderIsStillListed) {
  std::vector<Process> processes;
  for (int64_t pid = 100; pid < 145; ++pid) processes.push_back({pid, 1, "", "", "python", ""});
  processes.push_back({200, 1, "", "", "chat-ui", ""});
  RecordingLister modules;
  modules.answer = {{200, {"/opt/chat-ui/libllama.so"}}};
  // An hour is far more than the 15 second budget, so each process uses up its share and is cut.
  modules.cost = std::chrono::hours(1);
  testsupport::CapturedLog log;
  EXPECT_EQ(LoadedLibs(processes, {"python"}, std::chrono::seconds(15), modules.lister(),
                       modules.clock()),
            (std::vector<LoadedLib>{{200, "chat-ui", "/opt/chat-ui/libllama.so"}}));
  // The 46 are the 45 interpreters plus process 200, which is cut although its module is listed.
  // The log names ten ids and then shortens the list.
  EXPECT_THAT(log.text(), HasSubstr("loaded libraries: the modules of 46 processes were cut at "
                                    "4096 modules, the size of their memory map, their share "
                                    "of the time or a module list that leads back into itself; "
                                    "the rest of their modules were left out (process 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, "
                                    "...)"));
  // Each process got a share, so none may be reported as left out.
  EXPECT_THAT(log.text(), Not(HasSubstr("looked into")));
}

TEST(LoadedLibs, StopsWhenTheBudgetIsSpentAndSaysSo) {
  std::vector<Process> processes;
  for (int64_t pid = 300; pid < 400; ++pid) processes.push_back({pid, 1, "", "", "bash", ""});
  RecordingLister modules;
  const ModuleLister overrun = [&modules](const std::vector<int64_t>& pids,
                                          LookSchedule& schedule) {
    ModuleListing listing;
    // The size is tested first, so no share is asked for once the ids run out.
    for (std::size_t i = 0; i < pids.size() && schedule.nextShare(); ++i) {
      ++listing.lookedInto;
      // The first 63 processes take no time. The 64th takes 20 seconds against a budget of 15, so
      // the next request for a share must be refused and the count stays at 64.
      modules.now += std::chrono::seconds(i < 63 ? 0 : 20);  // the 64th overruns its share
    }
    return listing;
  };
  testsupport::CapturedLog log;
  LoadedLibs(processes, {"python"}, std::chrono::seconds(15), overrun, modules.clock());
  EXPECT_THAT(log.text(), HasSubstr("loaded libraries: looked into 64 of 100 processes within "
                                    "15000 ms; the rest were left out"));
}

TEST(LoadedLibs, ListsNothingWithoutProcesses) {
  RecordingLister modules;
  // The real clock is left in place here because no time is measured.
  EXPECT_TRUE(LoadedLibs({}, {"python"}, std::chrono::seconds(15), modules.lister()).empty());
  // An empty result alone could come from a lister that found nothing; this shows that it was not
  // called.
  EXPECT_TRUE(modules.calls.empty());
}

}  // namespace
}  // namespace tarnview::collectors
