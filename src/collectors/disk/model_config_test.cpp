/*
 * Feeds isModelConfig small texts written to a real file, together with a size that may differ
 * from the file's own. This separates the two checks: the range applies to the size passed in, the
 * keys to the text read from disk.
 */
#include "collectors/disk/model_config.h"

#include <gtest/gtest.h>

#include "testsupport/file_tree.h"

namespace tarnview::collectors {
namespace {

using tarnview::testsupport::FileTree;
using tarnview::testsupport::TempDir;

TEST(IsModelConfig, NeedsTheModelTypeKeyAndOneShapeKeyWithinTheSizeRange) {
  const std::string llama = R"({"model_type": "llama", "hidden_size": 4096})";
  struct Case {
    const char* what;
    std::string text;
    bool want;
    int64_t size = -1;  // what the directory entry says; -1: the text's length
  };
  // The 19 and 20 byte cases use the same valid text and change only the reported size, which pins
  // the lower bound. 65,536 is exactly 64 KiB and still accepted; padding with spaces leaves the
  // keys intact, so size alone rejects the longer text.
  const Case cases[] = {
      {"model type and hidden size", llama, true},
      {"architectures", R"({"architectures": ["X"], "model_type": "x"})", true},
      {"layers", R"({"num_hidden_layers": 2, "model_type": "x"})", true},
      {"model type alone", R"({"model_type": "bert", "vocab": 1})", false},
      {"unquoted keys", "model_type: x\nhidden_size: 4096\n", false},
      {"other letter case", R"({"Model_Type": "x", "hidden_size": 1})", false},
      {"listed at 19 bytes", llama, false, 19},
      {"listed at 20 bytes", llama, true, 20},
      {"70,000 bytes", llama + std::string(70000 - llama.size(), ' '), false},
      {"65,536 bytes", llama + std::string(65536 - llama.size(), ' '), true},
  };
  for (const Case& c : cases) {
    TempDir temp;
    FileTree tree(temp);
    tree.file("config.json", c.text);
    const int64_t size = c.size >= 0 ? c.size : static_cast<int64_t>(c.text.size());
    EXPECT_EQ(isModelConfig(tree.path("config.json"), size), c.want) << c.what;
  }
}

TEST(IsModelConfig, UnreadableFileIsNone) {
  TempDir temp;
  // The size is within the range, so the answer comes from the failed read.
  EXPECT_FALSE(isModelConfig(temp.path("config.json"), 100));
}

}  // namespace
}  // namespace tarnview::collectors
