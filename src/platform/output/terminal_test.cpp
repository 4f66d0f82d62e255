#include "platform/output/terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace tarnview::platform {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// What the agent meets when its output is redirected: no terminal, no width.
TEST(Terminal, AFileIsNoTerminal) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(isTerminal(file.get()));
  EXPECT_EQ(terminalColumns(file.get()), std::nullopt);
}

}  // namespace
}  // namespace tarnview::platform
