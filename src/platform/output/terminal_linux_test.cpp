#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/output/terminal.h"

namespace tarnview::platform {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The controlling side of a pseudo-terminal, closed when the test ends.
struct Controller {
  ~Controller() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
};

TEST(Terminal, APseudoTerminalIsOneAndItsWidthIsRead) {
  Controller controller;
  int terminal = -1;
  struct winsize size {};
  size.ws_row = 40;
  size.ws_col = 132;
  ASSERT_EQ(::openpty(&controller.fd, &terminal, nullptr, nullptr, &size), 0);
  const std::unique_ptr<std::FILE, FileCloser> stream(::fdopen(terminal, "w"));
  if (stream == nullptr) ::close(terminal);
  ASSERT_NE(stream, nullptr);

  EXPECT_TRUE(isTerminal(stream.get()));
  EXPECT_EQ(terminalColumns(stream.get()), 132);
  size.ws_col = 0;  // a terminal that does not say how wide it is
  ASSERT_EQ(::ioctl(terminal, TIOCSWINSZ, &size), 0);
  EXPECT_TRUE(isTerminal(stream.get()));
  EXPECT_EQ(terminalColumns(stream.get()), std::nullopt);
}

}  // namespace
}  // namespace tarnview::platform
