#include "collectors/software/installed_apps.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

TEST(InstalledAppList, TrimsNamesAndListsEachNameOncePerScope) {
  InstalledAppList list;
  list.add("  Ollama version 0.5.7 \t", "0.5.7", "C:\\Ollama", kMachineScope);
  list.add("   ", "1.0", "", kMachineScope);  // no name after trimming
  list.add("", "1.0", "", kUserScope);
  list.add("Ollama version 0.5.7", "0.5.6", "", kMachineScope);  // from the second view
  list.add("Ollama version 0.5.7", "0.5.8", "", kUserScope);
  list.add("ollama version 0.5.7", "", "", kMachineScope);    // letter case makes it another
  list.add("Ollama version 0.5.7", "0.5.9", "", kUserScope);  // a second user's hive

  const std::vector<InstalledApp> expected = {
      {"Ollama version 0.5.7", "0.5.7", "C:\\Ollama", "machine"},
      {"Ollama version 0.5.7", "0.5.8", "", "user"},
      {"ollama version 0.5.7", "", "", "machine"},
  };
  EXPECT_EQ(list.take(), expected);
}

}  // namespace
}  // namespace tarnview::collectors
