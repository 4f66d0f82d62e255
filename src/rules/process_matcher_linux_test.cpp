/*
 * Starts real processes and checks that a built-in rule picks the right one from the collected
 * process list. The match is read straight from the pack's JSON, so the pack decoder plays no
 * part. A "llama-server" has to be found with its hint, while a plain "server" started with no
 * more than "--verbose" has to be left out.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "collectors/process/processes.h"
#include "rules/embedded_pack_text.h"
#include "rules/process_matcher.h"
#include "testsupport/named_process.h"
#include "testsupport/temp_dir.h"

namespace tarnview::rules {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// The match of a built-in "process" rule, read from the pack's text.
Match builtinProcessMatch(const std::string& ruleId) {
  const nlohmann::json pack = nlohmann::json::parse(embeddedPackText());
  Match match;
  for (const nlohmann::json& rule : pack.at("rules")) {
    if (rule.at("id") != ruleId) continue;
    const nlohmann::json& m = rule.at("match");
    match.Type = m.at("type");
    match.NamesPresent = m.contains("names");
    match.Names = m.value("names", std::vector<std::string>{});
    match.ArgsAny = m.value("args_any", std::vector<std::string>{});
    match.ArgsAnyOptional = m.value("args_any_optional", std::vector<std::string>{});
    match.ExeContains = m.value("exe_contains", std::vector<std::string>{});
  }
  return match;
}

TEST(MatchProcessLinux, BuiltinLlamaCppRuleFindsARunningServer) {
  testsupport::TempDir dir;
  auto llama = testsupport::NamedProcess::start(dir.path(), "llama-server", {"--port", "0"});
  ASSERT_TRUE(llama) << llama.error().text();
  auto server = testsupport::NamedProcess::start(dir.path(), "server", {"--verbose"});
  ASSERT_TRUE(server) << server.error().text();

  const Match match = builtinProcessMatch("llamacpp.process");
  // An id that is not in the pack leaves the match without a type, and this stops the test before
  // that looks like a matching failure.
  ASSERT_EQ(match.Type, "process");
  const std::vector<std::string> lines = matchProcess(collectors::CollectProcesses(), match);

  // The text after the number keeps pid 12 from being found in a line for pid 123.
  const std::string llamaLine = "pid " + std::to_string(llama->pid()) + " user ";
  // Other processes on the machine may match too, so the test looks for its own line instead of
  // comparing the whole list.
  EXPECT_THAT(lines, Contains(AllOf(HasSubstr(llamaLine), HasSubstr(": " + llama->executable() +
                                                                    " (argument \"--port\")"))));
  const std::string serverLine = "pid " + std::to_string(server->pid()) + " ";
  EXPECT_THAT(lines, Not(Contains(HasSubstr(serverLine))));
}

}  // namespace
}  // namespace tarnview::rules
