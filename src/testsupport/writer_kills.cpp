#include "testsupport/writer_kills.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include "platform/files/whole_file.h"
#include "platform/processes/executable.h"
#include "testsupport/killable_child.h"
#include "testsupport/temp_dir.h"

namespace tarnview::testsupport::crash {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

// Enough steps to time one step apart from the start-up.
constexpr long kTimingSteps = 30;
// The kills fall in the writer's start-up or in any of its first steps, up to this many: enough
// for a whole round of the longest writer.
constexpr int kStepsInReach = 8;
// How long the kills go on, and how many there are at least, however long they take.
constexpr std::chrono::seconds kBudget{4};
constexpr int kMinKills = 40;
// Longer than any start or run of the writer can take on a busy machine.
constexpr std::chrono::seconds kRunLimit{60};

// tests/crash_writer, beside the test binary and with its file name extension.
std::string writerPath() {
  const base::Result<std::string> self = platform::executablePath();
  if (!self) return "crash_writer";
  std::filesystem::path path = TempDir::utf8Path(*self);
  const std::filesystem::path extension = path.extension();
  path.replace_filename("crash_writer");
  path.replace_extension(extension);
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

int stepsIn(const std::string& output) {
  return static_cast<int>(std::count(output.begin(), output.end(), '.'));
}

bool failedIn(const std::string& output) { return output.find('!') != std::string::npos; }

// Waits until the writer has completed `steps` steps; false, with the test failed, when it
// reports a failure, ends or takes too long.
bool awaitSteps(KillableChild& writer, int steps) {
  const bool done = writer.readUntil(
      [steps](const std::string& output) { return failedIn(output) || stepsIn(output) >= steps; },
      Clock::now() + kRunLimit);
  if (done && !failedIn(writer.output())) return true;
  ADD_FAILURE() << "the writer did not complete " << steps << " steps: " << writer.output();
  return false;
}

// The writer, for the given number of steps or until it is killed; nullopt, with the test
// failed, when it cannot be started.
std::optional<KillableChild> startWriter(const WriterSetup& setup,
                                         std::optional<int> steps = std::nullopt) {
  std::vector<std::string> arguments = writerArguments(setup);
  if (steps) arguments.push_back(std::to_string(*steps));
  base::Result<KillableChild> writer = KillableChild::start(writerPath(), arguments);
  if (!writer) {
    ADD_FAILURE() << writer.error().text();
    return std::nullopt;
  }
  return std::move(*writer);
}

// How long the writer takes for one step; nullopt, with the test failed, when it does not work.
std::optional<microseconds> stepTime(const WriterSetup& setup) {
  std::optional<KillableChild> writer = startWriter(setup, kTimingSteps + 1);
  if (!writer || !awaitSteps(*writer, 1)) return std::nullopt;
  const Clock::time_point first = Clock::now();
  if (!awaitSteps(*writer, kTimingSteps + 1)) return std::nullopt;
  return std::chrono::duration_cast<microseconds>(Clock::now() - first) / kTimingSteps;
}

bool holdsTemporaryFile(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(TempDir::utf8Path(dir))) {
    if (entry.path().extension() == ".tmp") return true;
  }
  return false;
}

}  // namespace

KillTally killRepeatedly(const WriterSetup& setup,
                         const std::function<void(const KilledRun&)>& check) {
  KillTally tally;
  const std::optional<microseconds> step = stepTime(setup);
  if (!step) return tally;
  std::mt19937_64 random(std::random_device{}());
  std::uniform_int_distribution<int> stepsBefore(0, kStepsInReach);
  std::uniform_int_distribution<long long> delays(0, step->count());
  const Clock::time_point end = Clock::now() + kBudget;
  while (tally.kills < kMinKills || Clock::now() < end) {
    std::optional<KillableChild> writer = startWriter(setup);
    if (!writer) return tally;
    const int waitFor = stepsBefore(random);
    if (waitFor > 0 && !awaitSteps(*writer, waitFor)) return tally;
    const microseconds delay(delays(random));
    std::this_thread::sleep_for(delay);
    if (!writer->kill() || failedIn(writer->output())) {
      ADD_FAILURE() << "the writer ended before its kill: " << writer->output();
      return tally;
    }
    const KilledRun killed{++tally.kills, delay, stepsIn(writer->output())};
    if (killed.steps > 0) ++tally.killsAfterAStep;
    if (holdsTemporaryFile(setup.locations.stateDir)) ++tally.killsMidWrite;
    check(killed);
    if (::testing::Test::HasFailure()) return tally;
  }
  return tally;
}

void completeSteps(const WriterSetup& setup, int steps) {
  std::optional<KillableChild> writer = startWriter(setup, steps);
  if (writer && awaitSteps(*writer, steps)) {
    // Its output closes once it has ended.
    (void)writer->readUntil([](const std::string&) { return false; }, Clock::now() + kRunLimit);
  }
}

std::optional<std::size_t> versionHeld(const std::string& path,
                                       const std::vector<std::string>& versions) {
  const base::Result<std::string> bytes = platform::readFile(path);
  if (!bytes) {
    ADD_FAILURE() << bytes.error().text();
    return std::nullopt;
  }
  const auto found = std::find(versions.begin(), versions.end(), *bytes);
  if (found == versions.end()) {
    ADD_FAILURE() << path << " holds " << bytes->size() << " bytes that are none of the "
                  << versions.size() << " versions written: " << bytes->substr(0, 200);
    return std::nullopt;
  }
  return static_cast<std::size_t>(found - versions.begin());
}

std::set<std::string> strayFiles(const std::string& dir, const std::set<std::string>& expected) {
  std::set<std::string> stray;
  for (const auto& entry : std::filesystem::directory_iterator(TempDir::utf8Path(dir))) {
    const std::u8string name = entry.path().filename().u8string();
    std::string text(name.begin(), name.end());
    if (!expected.contains(text)) stray.insert(std::move(text));
  }
  return stray;
}

std::string describe(const KilledRun& run) {
  return "kill " + std::to_string(run.number) + " after " + std::to_string(run.delay.count()) +
         "us, " + std::to_string(run.steps) + " steps done";
}

}  // namespace tarnview::testsupport::crash
