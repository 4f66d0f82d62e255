/*
 * Exercises the Linux policy file on a real file system: reading it, refusing it and clearing its
 * token. The tests write files into temporary directories, change their contents, modes or owner,
 * and look at the value, the error text and the broken mark that come back. Two of them go through
 * loadFrom to see what a bad policy does to the merged configuration. Some checks depend on
 * whether the process runs as root and are skipped otherwise, so a run as one user does not cover
 * everything.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "config/load.h"
#include "config/policy.h"
#include "platform/files/whole_file.h"
#include "testsupport/env_of.h"
#include "testsupport/source_tree.h"
#include "testsupport/temp_dir.h"

namespace tarnview::config {
namespace {

using tarnview::testsupport::TempDir;
using ::testing::StartsWith;

// Permission bits, including set-id and sticky, without the file type. A failed stat gives 0,
// which matches none of the modes the tests expect.
unsigned modeOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST(PolicyLinux, LivesInEtcAndIsCalledAPolicyFile) {
  EXPECT_EQ(defaultPolicyLocation(), "/etc/tarnview/policy.json");
  EXPECT_EQ(policySourceName(), "policy file");
  EXPECT_EQ(policyPlaceName(), "/etc/tarnview/policy.json");
}

TEST(PolicyLinux, ReadErrorsNameTheFile) {
  TempDir temp;
  const std::string path = temp.path("policy.json");
  // One path goes through four states: missing, cut short, an empty object and usable. Only the
  // cut-short file is marked broken; a missing file and one without values count as having no
  // policy.
  const auto missing = readPolicy(path);
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error().text(), StartsWith("open " + path + ": "));
  EXPECT_FALSE(isBrokenPolicy(missing.error()));

  ASSERT_TRUE(platform::writeFile(path, "{\"ServerURL\": ", 0644));
  const auto broken = readPolicy(path);
  ASSERT_FALSE(broken);
  EXPECT_THAT(broken.error().text(), StartsWith("read policy " + path + ": "));
  EXPECT_TRUE(isBrokenPolicy(broken.error()));

  ASSERT_TRUE(platform::writeFile(path, "{}", 0644));
  const auto empty = readPolicy(path);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().text(), "registry key present but empty");
  EXPECT_FALSE(isBrokenPolicy(empty.error()));

  ASSERT_TRUE(platform::writeFile(path, R"({"Group": "lab"})", 0644));
  const auto group = readPolicy(path);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->Group, "lab");
}

// An administrator's slip: the example with its last setting deleted, a trailing comma left.
TEST(PolicyLinux, ABrokenPolicyFileFailsTheLoadNamingTheFileAndPosition) {
  std::ifstream example(testsupport::sourcePath("packaging/linux/policy.json.example"));
  std::stringstream text;
  // Dropping the ProxyURL line leaves the comma of the setting before it in front of the closing
  // brace, which the decoder refuses.
  for (std::string line; std::getline(example, line);) {
    if (line.find("\"ProxyURL\"") == std::string::npos) text << line << '\n';
  }
  TempDir state;
  TempDir etc;
  const std::string path = etc.path("policy.json");
  ASSERT_TRUE(platform::writeFile(path, text.str(), 0644));
  const LoadResult loaded =
      loadFrom({state.path(), path},
               testsupport::envOf({{"TARNVIEW_SERVER_URL", "https://env.example.com"}}));
  ASSERT_TRUE(loaded.error);
  EXPECT_THAT(loaded.error->text(), StartsWith("read policy " + path + ": "));
  // The position depends on the example file's length, so adding or removing lines there means
  // updating this number.
  EXPECT_THAT(loaded.error->text(), ::testing::HasSubstr("line 26, column 1"));
  // The environment supplies this value, so it shows that loading went on past the broken policy.
  EXPECT_EQ(loaded.config.ServerURL, "https://env.example.com") << "the other sources still count";
  EXPECT_EQ(loaded.config.Group, "default") << "none of the broken file's values count";
}

// Whoever may change the file or put another in its place could point enrolments elsewhere.
TEST(PolicyLinux, APolicyOthersMayChangeIsRefusedAsBroken) {
  TempDir etc;
  const std::string path = etc.path("policy.json");
  ASSERT_TRUE(platform::writeFile(path, R"({"ServerURL": "https://user.example.com"})", 0644));
  // The same file is accepted first, so the refusals below come from the changed modes and not
  // from its contents.
  ASSERT_TRUE(readPolicy(path));

  // Each case loosens either the file or the directory, for group or for others, because one write
  // bit in either place is enough to refuse the policy.
  const struct {
    unsigned fileMode;
    unsigned directoryMode;
    std::string error;
  } cases[] = {
      {0664, 0755, "policy file " + path + " is writable by others"},
      {0646, 0755, "policy file " + path + " is writable by others"},
      {0644, 0777, "policy directory " + etc.path() + " is writable by others"},
      {0644, 0775, "policy directory " + etc.path() + " is writable by others"},
  };
  for (const auto& c : cases) {
    // Both modes are set every time, so nothing carries over from the case before. chmod is not
    // subject to the umask, which could otherwise mask out the write bits.
    ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
    ASSERT_EQ(::chmod(etc.path().c_str(), c.directoryMode), 0);
    const auto refused = readPolicy(path);
    ASSERT_FALSE(refused) << c.error;
    EXPECT_EQ(refused.error().text(), c.error);
    EXPECT_TRUE(isBrokenPolicy(refused.error()));
  }
  // The last case left the directory writable by its group. readPolicy checks the directory before
  // the file, so without this reset the ownership check below would not be reached.
  ASSERT_EQ(::chmod(etc.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);

  if (::geteuid() != 0) GTEST_SKIP() << "only root can give the file to another user";
  // The directory keeps its owner, so the message must name the file. The user id needs no account
  // behind it.
  ASSERT_EQ(::chown(path.c_str(), 4321, 4321), 0);
  const auto foreign = readPolicy(path);
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error().text(), "policy file " + path + " is owned by user 4321, not root");
  const LoadResult loaded = loadFrom({etc.path("state"), path}, testsupport::envOf({}));
  ASSERT_TRUE(loaded.error);
  // The refused file's contents are well formed, yet its server address must not reach the
  // configuration.
  EXPECT_NE(loaded.config.ServerURL, "https://user.example.com");
}

TEST(PolicyLinux, ClearingTheTokenKeepsTheRestAndTheMode) {
  // Two modes show that the rewritten file takes over the mode of the old one and not a fixed
  // default.
  for (unsigned mode : {0600u, 0644u}) {
    TempDir temp;
    const std::string path = temp.path("policy.json");
    ASSERT_TRUE(platform::writeFile(path, R"({"EnrollmentToken": "tok", "Group": "lab"})", mode));
    clearPolicyToken(path);
    EXPECT_EQ(platform::readFile(path), "{\n  \"Group\": \"lab\"\n}\n") << std::oct << mode;
    EXPECT_EQ(modeOf(path), mode) << std::oct << mode;
    // No temporary file may stay behind next to the policy.
    EXPECT_FALSE(platform::readFile(path + ".tmp"));
  }
}

TEST(PolicyLinux, ClearingLeavesAFileWithoutTokenOrUnwritableAlone) {
  TempDir temp;
  const std::string path = temp.path("policy.json");
  // The compact spacing and trailing blanks would not survive the indented writer, so equal text
  // proves that the file was not rewritten.
  const std::string text = R"({"Group":"lab"}  )";
  ASSERT_TRUE(platform::writeFile(path, text, 0644));
  clearPolicyToken(path);
  EXPECT_EQ(platform::readFile(path), text);

  // Clearing a policy that does not exist must not create one.
  clearPolicyToken(temp.path("missing.json"));
  EXPECT_FALSE(platform::readFile(temp.path("missing.json")));

  // The write check in clearPolicyToken succeeds for root even on a read-only file, so the rest
  // holds only for other users.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  const std::string locked = R"({"EnrollmentToken": "tok"})";
  // The file holds a token and sits in a directory the process can write to, so the file's own
  // mode is what must stop the rewrite.
  ASSERT_TRUE(platform::writeFile(path, locked, 0444));
  clearPolicyToken(path);
  EXPECT_EQ(platform::readFile(path), locked);
}

}  // namespace
}  // namespace tarnview::config
