/*
 * Drives the progress line with a string stream as the terminal and, where timing matters, a clock
 * moved by hand. Some checks look at the raw bytes, to count redraws and see the erasing spaces;
 * others replay the output through screenLines to see what a user would be left with. The last two
 * tests cover fitting the text to known and unknown widths.
 */
#include "agent/walk_progress_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "testsupport/terminal_screen.h"

namespace tarnview::agent {
namespace {

using collectors::WalkProgress;
using std::chrono::milliseconds;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::screenLines;

// A clock that moves only when the test says so.
struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  // The returned function keeps a pointer to this object, so the clock must stay in place for as
  // long as the line may call it.
  WalkProgressLine::Clock function() {
    return [this] { return now; };
  }
};

// Counts the carriage returns directly followed by the line's opening words. Erasing writes spaces
// after its carriage return, so it is not counted.
std::size_t redraws(const std::string& output) {
  std::size_t count = 0;
  for (std::size_t at = output.find("\rdisk walk:"); at != std::string::npos;
       at = output.find("\rdisk walk:", at + 1)) {
    ++count;
  }
  return count;
}

TEST(WalkProgressLine, RedrawsAtMostTenTimesASecondAndErasesItself) {
  std::ostringstream terminal;
  FakeClock clock;
  WalkProgressLine line(terminal, 100, clock.function());
  // Call i happens at i - 1 ms, so the last redraw, at 1900 ms, shows i = 1901, with 1901 / 1000 =
  // 1 hit and 1.9 s floored to 1s.
  for (int i = 1; i <= 2000; ++i) {
    line.walkProgress(WalkProgress{i, i / 1000, "/home/tester"});
    clock.now += milliseconds(1);
  }
  // Two seconds: drawn at 0, 100, ..., 1900 ms.
  EXPECT_EQ(redraws(terminal.str()), 20u);
  EXPECT_THAT(screenLines(terminal.str()),
              ElementsAre("disk walk: 1901 entries, 1 hit, 1s, in /home/tester"));

  line.erase();
  // The line on screen is 51 characters long, and exactly that many spaces must cover it.
  EXPECT_TRUE(terminal.str().ends_with("\r" + std::string(51, ' ') + "\r"));
  EXPECT_THAT(screenLines(terminal.str()), IsEmpty());
  const std::size_t erased = terminal.str().size();
  line.erase();  // nothing shows: nothing to write
  EXPECT_EQ(terminal.str().size(), erased);
}

TEST(WalkProgressLine, ErasedWhenItGoes) {
  std::ostringstream terminal;
  {
    // The real clock is harmless here: the first call sets the start time itself, so the elapsed
    // time is 0s. Leaving the block runs the destructor, which still writes to the stream.
    WalkProgressLine line(terminal, 100);
    line.walkProgress(WalkProgress{1, 0, "/x"});
    EXPECT_THAT(screenLines(terminal.str()),
                ElementsAre("disk walk: 1 entries, 0 hits, 0s, in /x"));
  }
  EXPECT_THAT(screenLines(terminal.str()), IsEmpty());
}

// What a log line written between two redraws leaves on the screen.
TEST(WalkProgressLine, OtherOutputAfterEraseStandsAloneAndTheLineComesBack) {
  std::ostringstream terminal;
  FakeClock clock;
  WalkProgressLine line(terminal, 100, clock.function());
  line.walkProgress(WalkProgress{123456, 0, "/a/very/long/root/that/shrinks"});
  clock.now += milliseconds(150);
  line.walkProgress(WalkProgress{123457, 0, "/srv"});  // shorter: must not leave a tail
  line.erase();
  terminal << "file scan: done\n";
  // Erasing does not reset the redraw interval, so the clock must move a full 100 ms before the
  // line is drawn again.
  clock.now += milliseconds(100);
  line.walkProgress(WalkProgress{200000, 2, "/opt"});
  EXPECT_THAT(screenLines(terminal.str()),
              ElementsAre("file scan: done", "disk walk: 200000 entries, 2 hits, 0s, in /opt"));
}

TEST(WalkProgressLine, TextFitsTheTerminalByCuttingTheRootFromTheLeft) {
  const WalkProgress progress{42, 3, "/home/tester/projets/données/modèles"};
  const std::chrono::nanoseconds elapsed = std::chrono::seconds(75);
  struct Case {
    std::size_t width;
    std::string text;
  };
  // The counts take 41 characters. Width 50 leaves 9 for the root, the ellipsis and 8 more; 43 is
  // the least that shows any root; at 42 the root is dropped. Accented letters count as one
  // character though they take two bytes.
  const Case cases[] = {
      {200, "disk walk: 42 entries, 3 hits, 1m15s, in /home/tester/projets/données/modèles"},
      {50, "disk walk: 42 entries, 3 hits, 1m15s, in …/modèles"},
      {43, "disk walk: 42 entries, 3 hits, 1m15s, in …s"},
      {42, "disk walk: 42 entries, 3 hits, 1m15s, in "},
      {10, "disk walk:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(walkProgressText(progress, elapsed, c.width), c.text);
  }
}

// Unknown width: the line stays within 79 characters, one short of the narrowest terminal.
TEST(WalkProgressLine, UnknownWidthKeepsTheLineWithinEightyColumns) {
  std::ostringstream terminal;
  FakeClock clock;
  WalkProgressLine line(terminal, 0, clock.function());
  line.walkProgress(WalkProgress{7, 0, "/" + std::string(200, 'r')});
  const std::vector<std::string> shown = screenLines(terminal.str());
  ASSERT_EQ(shown.size(), 1u);
  // The counts take 37 of the 79 characters, leaving 42: the ellipsis and 41 letters.
  EXPECT_EQ(shown[0], "disk walk: 7 entries, 0 hits, 0s, in …" + std::string(41, 'r'));
}

}  // namespace
}  // namespace tarnview::agent
