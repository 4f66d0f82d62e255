/*
 * Sets the ports text of a Match by hand and checks what PortList makes of it, without the pack
 * decoder in between.
 */
#include <gtest/gtest.h>

#include "rules/pack.h"

namespace tarnview::rules {
namespace {

TEST(PortList, ReadsPortsOrTheListeningWord) {
  struct Case {
    std::optional<std::string> ports;
    std::vector<int64_t> list;
    bool listening;
  };
  // Order and duplicates are kept, so 8080 comes back twice. A quoted "8080" is not converted to a
  // number, which leaves that list without ports.
  const Case cases[] = {
      {"[11434]", {11434}, false},  {"[8080, 80, 8080]", {8080, 80, 8080}, false},
      {R"("listening")", {}, true}, {R"("LISTENING")", {}, false},
      {R"("all")", {}, false},      {"null", {}, false},
      {"11434", {}, false},         {R"({"port": 1})", {}, false},
      {R"(["8080"])", {}, false},   {std::nullopt, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ports.value_or("(absent)"));
    Match match;
    match.Ports = c.ports;
    const auto [list, listening] = match.PortList();
    EXPECT_EQ(list, c.list);
    EXPECT_EQ(listening, c.listening);
  }
}

}  // namespace
}  // namespace tarnview::rules
