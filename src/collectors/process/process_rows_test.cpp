/*
 * Feeds literal query output to the row parsers and checks the records that come out, so no
 * PowerShell runs here. Whole output, cut output and the naming rules are tested apart, because
 * text the plain parser rejects as incomplete may still give rows through the cut-output path.
 */
#include "collectors/process/process_rows.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

TEST(ProcessRows, ArrayOfRowsKeepsOrderAndFields) {
  // The second row's keys differ in letter case and it has an unknown member, yet it decodes. A
  // null leaves the string empty, and the blanks and line end around the command line are trimmed.
  const auto processes = processesFromQueryOutput(
      R"([{"ProcessId":4,"ParentProcessId":0,"Name":"System","ExecutablePath":null,"CommandLine":null},)"
      R"({"processid":812,"PARENTPROCESSID":4,"Name":"ollama.exe","Extra":[1],)"
      R"("ExecutablePath":"C:\\Program Files\\Ollama\\ollama.exe","CommandLine":"  ollama serve \r\n"}])");
  ASSERT_EQ(processes.size(), 2u);
  EXPECT_EQ(processes[0].PID, 4);
  EXPECT_EQ(processes[0].Name, "System");
  EXPECT_EQ(processes[0].Exe, "");
  EXPECT_EQ(processes[0].Args, "");
  const Process& ollama = processes[1];
  EXPECT_EQ(ollama.PID, 812);
  EXPECT_EQ(ollama.PPID, 4);
  EXPECT_EQ(ollama.User, "");
  EXPECT_EQ(ollama.Exe, "C:\\Program Files\\Ollama\\ollama.exe");
  EXPECT_EQ(ollama.Name, "ollama");
  EXPECT_EQ(ollama.Args, "ollama serve");
}

TEST(ProcessRows, SingleObjectIsOneProcess) {
  const auto processes =
      processesFromQueryOutput(R"({"ProcessId":7,"Name":"NOTEPAD.EXE","CommandLine":"notepad"})");
  ASSERT_EQ(processes.size(), 1u);
  EXPECT_EQ(processes[0].PID, 7);
  EXPECT_EQ(processes[0].Name, "NOTEPAD");
}

TEST(ProcessRows, UnusableOutputGivesNoProcesses) {
  // The unclosed array gives nothing although its one row is whole: mending a cut is left to
  // processesFromCutQueryOutput. A value of the wrong type fails both the array and the single-row
  // decoding.
  for (const char* output : {"", "[{\"ProcessId\":1}", "not json", "[1,2]", "\"text\"",
                             R"([{"ProcessId":"seven"}])", R"({"Name":5})"}) {
    EXPECT_TRUE(processesFromQueryOutput(output).empty()) << output;
  }
}

// What PowerShell prints when a user pads command lines until the output passes the runner's
// allowance: the cut falls inside a row, here inside an escaped command line.
TEST(ProcessRows, CutOutputKeepsTheWholeRowsBeforeTheCut) {
  // The second command line holds "},{ inside its string, which looks like the end of a row, so
  // finding the last whole row depends on following strings and escapes. The third row stops
  // inside an escape and is dropped.
  const auto processes = processesFromCutQueryOutput(
      R"([{"ProcessId":4,"ParentProcessId":0,"Name":"System","ExecutablePath":null,"CommandLine":null},)"
      R"({"ProcessId":812,"ParentProcessId":4,"Name":"ollama.exe","ExecutablePath":null,)"
      R"("CommandLine":"ollama serve \"},{\u003c"},)"
      R"({"ProcessId":900,"ParentProcessId":4,"Name":"pad.exe","CommandLine":"\u003c\u003c\u003)");
  ASSERT_EQ(processes.size(), 2u);
  EXPECT_EQ(processes[0].PID, 4);
  EXPECT_EQ(processes[1].PID, 812);
  EXPECT_EQ(processes[1].Args, "ollama serve \"},{<");
}

TEST(ProcessRows, CutOutputThatIsNoArrayGivesNoProcesses) {
  for (const char* output : {"", R"({"ProcessId":7,"Name":"a.exe","CommandLine":"x)", "garbage"}) {
    EXPECT_TRUE(processesFromCutQueryOutput(output).empty()) << output;
  }
}

TEST(ProcessRows, ShortNameRules) {
  struct Case {
    std::string_view exe, name, expected;
  };
  // The endings go in a fixed order, .exe before .EXE, each at most once: "a.EXE.exe" loses both,
  // "a.exe.EXE" only the last, and "tool.Exe" neither.
  const Case cases[] = {
      {"C:\\Program Files\\Ollama\\ollama.exe", "ollama.exe", "ollama"},
      {"C:/tools/llama-server.exe", "x", "llama-server"},
      {"C:\\tools\\bin\\", "x", "bin"},
      {"C:tool.exe", "x", "tool"},
      {"", "NOTEPAD.EXE", "NOTEPAD"},
      {"", "a.exe.EXE", "a.exe"},
      {"", "a.EXE.exe", "a"},
      {"", "a.exe.exe", "a.exe"},
      {"", "tool.Exe", "tool.Exe"},
      {"", ".exe", ""},
      {"", "exe", "exe"},
      {"", "System", "System"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shortProcessName(c.exe, c.name), c.expected) << c.exe << " / " << c.name;
  }
}

}  // namespace
}  // namespace tarnview::collectors
