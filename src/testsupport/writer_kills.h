#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testsupport/crash_writer.h"

// Kills a crash writer (crash_writer.h) over and over, each time at another moment of its work.
// Built into test programs only.
namespace tarnview::testsupport::crash {

// One run of the writer that was killed.
struct KilledRun {
  int number = 0;                     // 1 for the first
  std::chrono::microseconds delay{};  // from the last step waited for to the kill
  int steps = 0;                      // completed before the kill
};

struct KillTally {
  int kills = 0;
  int killsAfterAStep = 0;  // kills that fell once the writer had completed a step
  // kills after which a temporary file was there: a write had been cut short, by this kill or
  // an earlier one
  int killsMidWrite = 0;
};

// Times the writer's steps on one run, then starts it again and again and kills it, each time
// once it has completed a number of steps drawn from none to a few, after a further delay drawn
// from the time of one step. Calls check once each killed writer is gone. Goes on for a few
// seconds, and on a slow machine for as long as a few dozen kills take. A writer that reports
// a failed step, or ends before its kill, fails the test.
KillTally killRepeatedly(const WriterSetup& setup,
                         const std::function<void(const KilledRun&)>& check);

// Runs the writer until it has completed `steps` steps and ended; the test fails when it
// cannot.
void completeSteps(const WriterSetup& setup, int steps);

// The index of the version that the file holds byte for byte; nullopt, with the test failed,
// when it holds none of them or cannot be read.
std::optional<std::size_t> versionHeld(const std::string& path,
                                       const std::vector<std::string>& versions);

// The names in dir that are not among `expected`: files nothing would read or clean up.
std::set<std::string> strayFiles(const std::string& dir, const std::set<std::string>& expected);

// "kill N after Dus, S steps done", for failure messages.
std::string describe(const KilledRun& run);

}  // namespace tarnview::testsupport::crash
