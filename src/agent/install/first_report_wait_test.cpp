/*
 * Runs waitForFirstReport against a scripted daemon: a table says what status.json holds at a
 * given look, and a fake clock puts the next content in place when the code under test waits. A
 * row then checks the returned FirstReport, the number of waits and their length. State directory
 * and clock are made anew inside the loop, so no row sees the file or the time of another.
 */
#include "agent/install/first_report_wait.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/files/whole_file.h"
#include "testsupport/daemon_harness.h"
#include "testsupport/temp_dir.h"

namespace tarnview::agent {
namespace {

using namespace std::chrono_literals;

struct WaitCase {
  const char* name;
  // What the daemon has written into status.json before the look after that many waits.
  std::map<std::size_t, std::string> writes;
  bool reported;
  std::string lastError;
  // The 60 s limit at 2 s a wait gives 30 waits when no report gets through; content that arrives
  // after 4 waits is seen by the very next look, so the count stays at 4.
  std::size_t waits;
};

TEST(FirstReportWait, LooksEveryTwoSecondsUntilAReportGotThrough) {
  const WaitCase cases[] = {
      {"never written", {}, false, "", 30},
      {"reported before the first look", {{0, R"({"last_report_ok": true})"}}, true, "", 0},
      {"half-written, then complete",
       {{0, R"({"version": "0.4.5", "last_report_ok": tr)"}, {4, R"({"last_report_ok": true})"}},
       true,
       "",
       4},
      {"the latest error is kept",
       {{0, R"({"last_report_ok": false, "last_error": "first"})"},
        {3, R"({"last_report_ok": false, "last_error": "second"})"}},
       false,
       "second",
       30},
      {"an error cleared by a file without one",
       {{0, R"({"last_report_ok": false, "last_error": "first"})"},
        {3, R"({"last_report_ok": false})"}},
       false,
       "",
       30},
      {"an error kept over a half-written file",
       {{0, R"({"last_report_ok": false, "last_error": "first"})"}, {3, R"({"last_rep)"}},
       false,
       "first",
       30},
      {"a text is not true",
       {{0, R"({"last_report_ok": "true", "last_error": "x"})"}},
       false,
       "",
       30},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir stateDir;
    testsupport::FakeDaemonClock clock;
    const std::string statusFile = stateDir.path("status.json");
    // A count without an entry leaves the file alone, so earlier content stays until a later entry
    // replaces it.
    auto writeFor = [&](std::size_t waits) {
      if (auto it = c.writes.find(waits); it != c.writes.end()) {
        ASSERT_TRUE(platform::writeFile(statusFile, it->second, 0640));
      }
    };
    // The content for zero waits has to be there before the call, because onWait first runs after
    // the first look.
    writeFor(0);
    clock.onWait = writeFor;
    const auto start = clock.now();

    const FirstReport first = waitForFirstReport(60s, clock, stateDir.path());

    EXPECT_EQ(first.reported, c.reported);
    EXPECT_EQ(first.lastError, c.lastError);
    EXPECT_EQ(clock.waits.size(), c.waits);
    for (auto wait : clock.waits) EXPECT_EQ(wait, 2s);
    EXPECT_LE(clock.now() - start, 60s);
  }
}

}  // namespace
}  // namespace tarnview::agent
