// The real executable's `scan --full` with standard error on a terminal and off one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "base/mebibytes.h"
#include "platform/files/whole_file.h"
#include "testsupport/agent_sandbox.h"
#include "testsupport/file_tree.h"
#include "testsupport/scan_document.h"
#include "testsupport/terminal_screen.h"

namespace tarnview {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

constexpr const char* kWalkPack = R"({"version": "walk-1", "rules": [
  {"id": "t.gguf", "name": "GGUF file", "category": "model_files", "confidence": "likely",
   "scan": "full",
   "match": {"type": "file_magic", "magic_hex": "47475546", "exts": [".gguf"],
             "min_size_mb": 100, "roots": ["~"], "max_depth": 5}}
]})";

// What differs from one run to the next on the same tree: times, and the machine's processes
// and ports, which the sandbox leaves real.
nlohmann::json steadyPart(nlohmann::json document) {
  document.erase("duration");
  nlohmann::json& facts = document.at("report").at("facts");
  for (const char* key : {"scan_seconds", "process_count", "listening_ports"}) facts.erase(key);
  const std::string fileScan = facts.at("file_scan");
  facts["file_scan"] = fileScan.substr(0, fileScan.find(" headers read"));
  return document;
}

std::vector<std::string> withoutTimes(std::vector<std::string> lines) {
  const std::regex time(R"( in \S+ \(truncated)");
  for (std::string& line : lines) line = std::regex_replace(line, time, " in <time> (truncated");
  return lines;
}

class ScanProgressEndToEnd : public ::testing::Test {
 protected:
  ScanProgressEndToEnd() {
    sandbox.installPack(kWalkPack);
    const testsupport::FileTree home(sandbox.homeDir() + "/tester");
    for (int i = 0; i < 40; ++i) home.file("projects/p" + std::to_string(i) + "/notes.txt", "n");
    home.sparseFile("models/llama.gguf", "GGUF\x03\0\0\0", 150 * base::kMiB);
  }

  testsupport::AgentSandbox sandbox;
};

// Files and pipes get the banner and the log lines, nothing more.
TEST_F(ScanProgressEndToEnd, StandardErrorOffATerminalHoldsNoProgress) {
  base::Result<testsupport::ProgramRun> run = sandbox.run({"scan", "--full"});
  ASSERT_TRUE(run) << run.error().text();
  ASSERT_EQ(run->exitCode, 0) << run->err;
  EXPECT_THAT(run->err, MatchesRegex("tarnview 0\\.4\\.5: rule pack walk-1 \\(cache\\), 1 rules, "
                                     "full scan\n"
                                     "file scan: [0-9]+ dirs, [0-9]+ files, 1 headers read in "
                                     "[^ \r]+ \\(truncated=false\\)\n"));
  EXPECT_THAT(run->err, Not(HasSubstr("disk walk")));
}

// On a terminal the walk shows its progress, erased before anything else is written; the
// document on standard output is the one a run without a terminal prints.
TEST_F(ScanProgressEndToEnd, StandardErrorOnATerminalShowsProgressThenErasesIt) {
  base::Result<testsupport::ProgramRun> plain = sandbox.run({"scan", "--full"});
  ASSERT_TRUE(plain) << plain.error().text();
  ASSERT_EQ(plain->exitCode, 0) << plain->err;

  // script(1) gives the agent a pseudo-terminal for its standard error and writes what the
  // terminal received to its own standard output; the agent's standard output goes to a file.
  const std::string documentFile = sandbox.scratch("document.json");
  sandbox.setEnv("SCAN_DOCUMENT", documentFile);
  sandbox.setProgram({"/usr/bin/script", "--quiet", "--return", "--command",
                      R"(exec "$TARNVIEW_EXE" scan --full > "$SCAN_DOCUMENT")", "/dev/null"});
  base::Result<testsupport::ProgramRun> onTerminal = sandbox.run({});
  ASSERT_TRUE(onTerminal) << onTerminal.error().text();
  ASSERT_EQ(onTerminal->exitCode, 0) << onTerminal->out << onTerminal->err;
  const std::string terminal = onTerminal->out;

  EXPECT_THAT(terminal, ContainsRegex("\rdisk walk: [0-9]+ entries, [01] hits?, [0-9]+s, in "
                                      "/home/tester"));
  // Erased: the screen holds exactly the lines of the run without a terminal.
  EXPECT_EQ(withoutTimes(testsupport::screenLines(terminal)),
            withoutTimes(testsupport::screenLines(plain->err)));
  const std::size_t lastDraw = terminal.rfind("\rdisk walk:");
  ASSERT_NE(lastDraw, std::string::npos);
  EXPECT_THAT(terminal.substr(lastDraw), MatchesRegex("\rdisk walk:[^\n]*\r *\rfile scan:.*"));

  base::Result<std::string> document = platform::readFile(documentFile);
  ASSERT_TRUE(document) << document.error().text();
  EXPECT_EQ(steadyPart(testsupport::scanDocument(*document)),
            steadyPart(testsupport::scanDocument(plain->out)));
}

}  // namespace
}  // namespace tarnview
