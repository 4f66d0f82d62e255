/*
 * Checks how image names are matched against patterns and paired with running containers. The
 * MatchDocker tests call the pure function with literal lists, while the MatchDockerRule test goes
 * through an Inventory over a stub source to see the confidence as well.
 */
#include "rules/container_matcher.h"

#include <gtest/gtest.h>

#include "testsupport/stub_inventory_source.h"

namespace tarnview::rules {
namespace {

using Lines = std::vector<std::string>;

Match dockerMatch(std::vector<std::string> patterns) {
  Match match;
  match.Type = "docker_image";
  match.Patterns = std::move(patterns);
  return match;
}

TEST(MatchDocker, OneLinePerMatchingImageMarkedWhenRunning) {
  const Lines images{"ollama/ollama:latest",
                     "vllm/vllm-openai:v1",
                     "vllm/vllm-openai:v2",
                     "MyOrg/AI/Tool:1",
                     "redis:7",
                     "<none>:<none>",
                     "ai/ollama/ollama:0.3",
                     "registry/ai/model"};
  const Lines running{"ollama/ollama", "vllm/vllm-openai:v2", "registry/ai/model"};
  // "ollama/ollama:latest" is running through its name before the ':', and "vllm/vllm-openai:v2"
  // through its full name, which leaves v1 unmarked. "ai/ollama/ollama:0.3" contains two of the
  // patterns but gives one line.
  const Match match = dockerMatch({"ollama/ollama", "ai/", "vllm/vllm-openai"});
  EXPECT_EQ(matchDocker(images, running, match),
            (Lines{"ollama/ollama:latest (running)", "vllm/vllm-openai:v1",
                   "vllm/vllm-openai:v2 (running)", "MyOrg/AI/Tool:1", "ai/ollama/ollama:0.3",
                   "registry/ai/model (running)"}));
  // Without patterns nothing matches, even though some images are running.
  EXPECT_TRUE(matchDocker(images, running, dockerMatch({})).empty());
}

TEST(MatchDocker, UntaggedImageIsNotRunningForAnotherTag) {
  // Only the image's own name before ":" is looked up, never the running entry's.
  EXPECT_EQ(matchDocker({"ollama/ollama"}, {"ollama/ollama:latest"}, dockerMatch({"ollama"})),
            Lines{"ollama/ollama"});
}

TEST(MatchDockerRule, RunningImageConfirmsTheDetection) {
  testsupport::StubInventorySource source;
  source.images = {{"ollama/ollama:latest", "redis:7"}, {"ollama/ollama"}};
  Inventory inventory(source, {});
  const MatchOutcome running = matchDockerRule(dockerMatch({"ollama"}), inventory);
  EXPECT_EQ(running.lines, Lines{"ollama/ollama:latest (running)"});
  EXPECT_EQ(running.confidence, "confirmed");

  // The image is still present but no longer running. The empty confidence makes Evaluate fall
  // back to the rule's own.
  source.images.running.clear();
  Inventory stopped(source, {});
  const MatchOutcome present = matchDockerRule(dockerMatch({"ollama"}), stopped);
  EXPECT_EQ(present.lines, Lines{"ollama/ollama:latest"});
  EXPECT_EQ(present.confidence, "");
}

}  // namespace
}  // namespace tarnview::rules
