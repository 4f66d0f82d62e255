/*
 * Checks that addNewLines extends a list without disturbing what it already holds, on mixed line
 * endings and on a very large output.
 */
#include "collectors/software/container_images.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

TEST(AddNewLines, TrimsAndSkipsEmptyAndRepeatedLines) {
  std::vector<std::string> list{"ollama/ollama:latest"};
  addNewLines(
      "  vllm/vllm-openai:v0.6.0 \r\n<none>:<none>\r\n\r\nollama/ollama:latest\n"
      "vllm/vllm-openai:v0.6.0\n<none>:<none>\n   \nai/smollm2:latest",
      list);
  // The name already listed keeps its place and is not added again, and the last line counts
  // although no newline ends it.
  EXPECT_EQ(list, (std::vector<std::string>{"ollama/ollama:latest", "vllm/vllm-openai:v0.6.0",
                                            "<none>:<none>", "ai/smollm2:latest"}));
  addNewLines("", list);
  EXPECT_EQ(list.size(), 4u);
}

TEST(AddNewLines, TensOfThousandsOfLinesKeepTheirFirstOrder) {
  std::string output;
  for (int round = 0; round < 2; ++round) {
    // The second round repeats all 40,000 names, so none of its lines may be added.
    for (int i = 0; i < 40000; ++i) output += "user/image-" + std::to_string(i) + ":latest\n";
  }
  std::vector<std::string> list;
  addNewLines(output, list);
  ASSERT_EQ(list.size(), 40000u);
  EXPECT_EQ(list.front(), "user/image-0:latest");
  EXPECT_EQ(list.back(), "user/image-39999:latest");
}

}  // namespace
}  // namespace tarnview::collectors
