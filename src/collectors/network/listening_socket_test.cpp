/*
 * Checks assembleListeners on one mixed list: a repeated entry, a shared port, missing names and
 * an owner that is not a number.
 */
#include "collectors/network/listening_socket.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testsupport/listener_fixtures.h"

namespace tarnview::collectors {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;

// Builds a socket with consistent fields. "-" stands for an unreadable owner and becomes pid 0,
// since std::stoll would throw on it.
ListeningSocket socket(std::string owner, std::string address, std::int64_t port) {
  const std::int64_t pid = owner == "-" ? 0 : std::stoll(owner);
  return {owner, address + ":" + std::to_string(port), address, port, pid};
}

TEST(ListeningSocket, KeepsOneListenerPerOwnerAndAddressSortedByPort) {
  const std::vector<ListeningSocket> sockets = {
      socket("1044", "0.0.0.0", 8080), socket("1044", "0.0.0.0", 8080),  // listed twice
      socket("1045", "0.0.0.0", 8080),                                   // another owner
      socket("1044", "[::]", 8080),                                      // another address
      socket("4", "0.0.0.0", 22),      socket("-", "127.0.0.1", 443),
  };
  const ProcessNames names = {{1044, "ollama"}, {4, "System"}};
  // The repeated 8080 entry is gone and the other three keep their input order. Processes 1045 and
  // 0 are not in names, so their names are empty.
  EXPECT_THAT(
      assembleListeners(sockets, names),
      ElementsAre(FieldsAre(22, 4, "System", "0.0.0.0"), FieldsAre(443, 0, "", "127.0.0.1"),
                  FieldsAre(8080, 1044, "ollama", "0.0.0.0"), FieldsAre(8080, 1045, "", "0.0.0.0"),
                  FieldsAre(8080, 1044, "ollama", "[::]")));
}

}  // namespace
}  // namespace tarnview::collectors
