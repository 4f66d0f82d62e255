/*
 * Saves a signed pack into a fresh directory and checks that both cache files carry mode 0600, so
 * that only their owner can read or write them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "rules/rule_store.h"
#include "testsupport/rules_signer.h"
#include "testsupport/temp_dir.h"

namespace tarnview::rules {
namespace {

unsigned modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  // The mask drops the file type and keeps the permission bits: 0100600 becomes 0600.
  return info.st_mode & 07777;
}

TEST(RuleStoreLinux, CacheFilesAreOwnerOnly) {
  testsupport::TempDir dir;
  const std::string pack = R"({"version":"1","rules":[{"id":"r"}]})";
  const base::Status saved = Save(dir.path(), pack, testsupport::testKeySigner().sign(pack));
  ASSERT_TRUE(saved) << saved.error().text();
  EXPECT_EQ(modeOf(dir.path("rules.json")), 0600u);
  EXPECT_EQ(modeOf(dir.path("rules.sig")), 0600u);
}

}  // namespace
}  // namespace tarnview::rules
