/*
 * Checks the process matcher on hand-written process lists, from single name comparisons and hint
 * lookups up to whole evidence lines. Two sample rules carry much of the work: llamaCppRule relies
 * on argument hints and gpt4AllRule on a path fragment. The lists mix processes that should pass
 * with near misses, and comparing the complete result also checks the order and what was left out.
 */
#include "rules/process_matcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarnview::rules {
namespace {

using collectors::Process;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(ProcessNameMatches, RuleNameAloneOrFollowedBySeparator) {
  struct Case {
    std::string_view process, rule;
    bool matches;
  };
  // A space does not count as a separator after the rule name, so "ollama app" fails, but a space
  // inside the rule name is compared like any other character. The last case needs case folding
  // beyond ASCII.
  const Case cases[] = {
      {"python", "python", true},       {"python3", "python", true},
      {"PYTHON3", "Python", true},      {"python3.11", "python", true},
      {"python.exe", "python", true},   {"python-dev", "python", true},
      {"python_x", "python", true},     {"pythonw", "python", false},
      {"python x", "python", false},    {"ollama app", "ollama", false},
      {"py", "python", false},          {"LM Studio", "LM Studio", true},
      {"LM Studio", "lm studio", true}, {"ÖLLAMA-1", "öllama", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nameMatches(c.process, c.rule), c.matches) << c.process << " vs " << c.rule;
  }
}

TEST(ProcessNameMatches, GenericNamesAreWholeNamesInAnyCase) {
  EXPECT_TRUE(isGenericName("Server"));
  EXPECT_TRUE(isGenericName("python3"));
  EXPECT_TRUE(isGenericName("FOUNDRY"));
  // The lookup takes whole names only. The guard can still catch this process through a rule name
  // such as "python" that it continues.
  EXPECT_FALSE(isGenericName("python3.11"));
  EXPECT_FALSE(isGenericName("servers"));
  EXPECT_FALSE(isGenericName(""));
}

TEST(ProcessMatchedHint, FirstHintInListOrderTrimmedAsWritten) {
  // The empty hint is skipped, "--model" does not occur, and "-m " fits "-M " regardless of case
  // before ".gguf" gets its turn.
  EXPECT_EQ(matchedHint("llama -M model.gguf", {"", "--model", "-m ", ".gguf"}), "-m");
  // The order of the hints decides, although "--port" stands earlier in the command line.
  EXPECT_EQ(matchedHint("main --port 1 --MODEL x", {"--model", "--port"}), "--model");
  EXPECT_EQ(matchedHint("main", {"--model", ""}), "");
}

// Mixes specific names with the generic "server" and "main", which need one of the hints below.
Match llamaCppRule() {
  Match m;
  m.Type = "process";
  m.Names = {"llama-server", "llama-cli", "llama-simple", "llama-bench",
             "llamafile",    "server",    "main"};
  m.NamesPresent = true;
  m.ArgsAnyOptional = {"--model", "-m ", ".gguf", "--host", "--port"};
  return m;
}

// Only "chat" is generic here. The rule has no argument hints, so its evidence lines end after the
// path or name.
Match gpt4AllRule() {
  Match m;
  m.Type = "process";
  m.Names = {"gpt4all", "gpt4all-chat", "chat"};
  m.NamesPresent = true;
  m.ExeContains = {"gpt4all"};
  return m;
}

TEST(MatchProcess, NamedRuntimeShowsItsHint) {
  // Pid 10 passes on its specific name. Pid 11 has a generic name and no hint, so it is dropped.
  // Pid 12 has no path, so its name is shown, and its hint is "--model" because the rule lists
  // that before "--port".
  const std::vector<Process> processes = {
      {10, 1, "bob", "/opt/llama/llama-server", "llama-server", "llama-server --port 8080"},
      {11, 1, "bob", "/usr/bin/server", "server", "server --verbose"},
      {12, 1, "", "", "main", "main --port 1 --model m.gguf"},
  };
  EXPECT_THAT(matchProcess(processes, llamaCppRule()),
              ElementsAre("pid 10 user bob: /opt/llama/llama-server (argument \"--port\")",
                          "pid 12 user : main (argument \"--model\")"));
}

TEST(MatchProcess, GenericNameNeedsHintFromPathOrArguments) {
  // Pid 20 finds its hint in the path and pid 22 in the arguments, while pid 21 has none. Pid 23
  // fits no rule name but is selected by its path, and "ui" is not generic, so the guard lets it
  // through.
  const std::vector<Process> processes = {
      {20, 1, "", "C:\\Program Files\\GPT4All\\bin\\chat.exe", "chat", ""},
      {21, 1, "", "/usr/bin/chat", "chat", "chat --room x"},
      {22, 1, "", "/usr/bin/chat", "chat", "chat --backend gpt4all"},
      {23, 1, "", "D:\\tools\\gpt4all-nightly\\ui.exe", "ui", ""},
  };
  EXPECT_THAT(matchProcess(processes, gpt4AllRule()),
              ElementsAre("pid 20 user : C:\\Program Files\\GPT4All\\bin\\chat.exe",
                          "pid 22 user : /usr/bin/chat",
                          "pid 23 user : D:\\tools\\gpt4all-nightly\\ui.exe"));
}

TEST(MatchProcess, RequiredFragmentsFilterAndComeFirstAsHints) {
  Match m;
  m.Names = {"python"};
  m.NamesPresent = true;
  // Found regardless of case, but shown as the rule writes it. Pid 31 has only the optional
  // "--port", which cannot replace a required fragment.
  m.ArgsAny = {"VLLM"};
  m.ArgsAnyOptional = {"--port"};
  const std::vector<Process> processes = {
      {30, 1, "", "/usr/bin/python3", "python3", "python3 -m vllm.entrypoints --port 8000"},
      {31, 1, "", "/usr/bin/python3", "python3", "python3 app.py --port 8000"},
  };
  EXPECT_THAT(matchProcess(processes, m),
              ElementsAre("pid 30 user : /usr/bin/python3 (argument \"VLLM\")"));

  m.ArgsAny = {""};  // an empty fragment is in every command line
  EXPECT_EQ(matchProcess(processes, m).size(), 2u);
}

TEST(MatchProcess, RuleWithoutNamesMatchesByPathAndSkipsTheGuard) {
  Match m;
  m.ArgsAny = {"--serve"};
  m.ExeContains = {"LMStudio"};
  // Pid 41 has the required argument, but without names in the rule only the path can select a
  // process, and its path does not fit.
  const std::vector<Process> processes = {
      {40, 1, "", "/opt/lmstudio/node", "node", "node --serve"},
      {41, 1, "", "/usr/bin/node", "node", "node --serve"},
  };
  EXPECT_THAT(matchProcess(processes, m),
              ElementsAre("pid 40 user : /opt/lmstudio/node (argument \"--serve\")"));

  // The same rule with an empty names list present does guard the generic name, and its path
  // fragments count as hints.
  m.NamesPresent = true;
  // Required fragments would bypass the guard whatever the names flag says, so they have to go for
  // the guard to run.
  m.ArgsAny.clear();
  EXPECT_THAT(matchProcess(processes, m), ElementsAre("pid 40 user : /opt/lmstudio/node"));
}

TEST(MatchProcess, OneLinePerProcessEvenWhenSeveralNamesMatch) {
  Match m;
  m.Names = {"Jan", "jan"};
  m.NamesPresent = true;
  m.ExeContains = {"\\jan\\"};
  // Both rule names fit, but selection is a yes or no per process, so there is one line. "Jan" is
  // generic in any case and passes through the folder in its path.
  const std::vector<Process> processes = {{50, 1, "", "C:\\Apps\\Jan\\jan.exe", "Jan", ""}};
  EXPECT_THAT(matchProcess(processes, m), ElementsAre("pid 50 user : C:\\Apps\\Jan\\jan.exe"));
}

TEST(MatchProcess, GenericNameWithoutAnyHintsIsNeverMatched) {
  Match m;
  m.Names = {"node"};
  m.NamesPresent = true;
  // "--model" in the arguments does not help, because the rule lists no hints to compare it with.
  EXPECT_THAT(matchProcess({{60, 1, "", "/usr/bin/node", "node", "node --model x"}}, m), IsEmpty());
}

// Everyday programs whose names merely continue a generic rule name are not taken for the
// runtime without a hint; the runtime's own names need none.
TEST(MatchProcess, NamesContinuingAGenericRuleNameNeedAHint) {
  struct Case {
    Process process;
    bool llamaCpp;
    bool gpt4All;
  };
  // "server-api" continues the generic "server", so "--verbose" leaves it out and "--model" lets
  // it in. "chat-server" starts with "chat" and concerns only the second rule, which finds no
  // hint, while "chat-app" gets one from its path. The last two bear specific names and need no
  // hint.
  const Case cases[] = {
      {{70, 1, "", "/srv/server-api", "server-api", "server-api --verbose"}, false, false},
      {{71, 1, "", "/srv/server-api", "server-api", "server-api --model m.gguf"}, true, false},
      {{72, 1, "", "/usr/bin/chat-server", "chat-server", "chat-server"}, false, false},
      {{73, 1, "", "/opt/gpt4all/bin/chat-app", "chat-app", "chat-app"}, false, true},
      {{74, 1, "", "/opt/llama/llama-server", "llama-server", "llama-server"}, true, false},
      {{75, 1, "", "/opt/gpt4all/gpt4all-chat", "gpt4all-chat", ""}, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchProcess({c.process}, llamaCppRule()).size(), c.llamaCpp ? 1u : 0u)
        << c.process.Name;
    EXPECT_EQ(matchProcess({c.process}, gpt4AllRule()).size(), c.gpt4All ? 1u : 0u)
        << c.process.Name;
  }
}

}  // namespace
}  // namespace tarnview::rules
