/*
 * Checks the parsing of desktop entry text and the reading of a directory of such files under a
 * budget. The parser runs over a table of texts with no file involved. The two directory tests
 * write small trees into a temporary directory, pass them to addDesktopEntries and compare what
 * the list then hands over. That call changes both the list and the budget, so each budget case
 * starts with fresh ones.
 */
#include "collectors/software/desktop_entry.h"

#include <gtest/gtest.h>

#include "testsupport/file_tree.h"
#include "testsupport/temp_dir.h"

namespace tarnview::collectors {
namespace {

struct EntryCase {
  const char* what;
  const char* text;
  const char* name;  // nullptr: no application
  // Compared only when a name is expected; rows without an application leave it empty.
  const char* path;
};

TEST(DesktopEntry, ParsesTheApplicationOfTheEntryGroup) {
  const EntryCase cases[] = {
      {"plain", "[Desktop Entry]\nType=Application\nName=LM Studio\nExec=lm-studio\n", "LM Studio",
       ""},
      {"spaces around '=', CRLF lines, comments",
       "# launcher\r\n[Desktop Entry]\r\nType = Application\r\nName = Jan \r\nPath=/opt/Jan\r\n",
       "Jan", "/opt/Jan"},
      {"translations and the entry's own Version are not the app's",
       "[Desktop Entry]\nName[de]=Kobold\nVersion=1.5\nName=KoboldCpp\nType=Application\n",
       "KoboldCpp", ""},
      {"escapes", "[Desktop Entry]\nType=Application\nName=Open\\sWebUI\nPath=C:\\\\apps\\q\n",
       "Open WebUI", "C:\\apps\\q"},
      {"first of a repeated key counts",
       "[Desktop Entry]\nType=Application\nName=GPT4All\nName=Other\n", "GPT4All", ""},
      {"keys of other groups are not the entry's",
       "[Desktop Entry]\nType=Application\nName=Msty\n[Desktop Action new]\nName=New Chat\n"
       "Path=/tmp\n",
       "Msty", ""},
      {"malformed lines are passed over",
       "[Desktop Entry\ngarbage line\n=\n[Desktop Entry]\nno equals here\nType=Application\n"
       "Name=Pinokio\n",
       "Pinokio", ""},
      {"invalid UTF-8 is replaced", "[Desktop Entry]\nType=Application\nName=Sanct\xffum\n",
       "Sanct\xef\xbf\xbdum", ""},
      {"a link, not an application", "[Desktop Entry]\nType=Link\nName=Docs\nURL=x\n", nullptr, ""},
      {"no type", "[Desktop Entry]\nName=Ollama\n", nullptr, ""},
      {"deleted by the user", "[Desktop Entry]\nType=Application\nName=Ollama\nHidden=true\n",
       nullptr, ""},
      {"name only blanks", "[Desktop Entry]\nType=Application\nName=  \n", nullptr, ""},
      {"keys outside the entry group", "Type=Application\nName=Ollama\n", nullptr, ""},
      {"binary junk",
       "\x7f"
       "ELF\x02\x01\x01\0\0\0",
       nullptr, ""},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The view made from a char pointer ends at the first NUL, so the binary row reaches the
    // parser as seven bytes, 0x7f to the second 0x01.
    const std::optional<DesktopApp> app = parseDesktopEntry(c.text);
    if (c.name == nullptr) {
      // The streamed name is evaluated only when the expectation fails, which is when there is a
      // value to dereference.
      EXPECT_FALSE(app.has_value()) << app->name;
      continue;
    }
    // Ends the test on an empty result, since the next lines dereference it.
    ASSERT_TRUE(app.has_value());
    EXPECT_EQ(app->name, c.name);
    EXPECT_EQ(app->path, c.path);
  }
}

TEST(DesktopEntry, AddsTheLaunchersOfADirectoryInNameOrder) {
  testsupport::TempDir temp;
  testsupport::FileTree tree(temp);
  // Written before a.desktop, so that the expected order cannot come from the order of creation.
  tree.file("b.desktop", "[Desktop Entry]\nType=Application\nName=Jan\nPath=/opt/jan\n");
  tree.file("a.desktop", "[Desktop Entry]\nType=Application\nName=Ollama\n");
  tree.file("c.desktop", "not a desktop entry at all");
  // The content is a valid entry: only the file name keeps it out.
  tree.file("d.txt", "[Desktop Entry]\nType=Application\nName=Not a launcher\n");
  tree.dir("e.desktop");
  tree.file("kde/f.desktop", "[Desktop Entry]\nType=Application\nName=In a subdirectory\n");

  InstalledAppList apps;
  DesktopEntryBudget budget{10, 1 << 20};
  addDesktopEntries(tree.path(), kUserScope, apps, budget);
  // A directory that does not exist leaves the list as it was and does not mark the budget spent.
  addDesktopEntries(tree.path("missing"), kUserScope, apps, budget);
  EXPECT_FALSE(budget.spent);
  const std::vector<InstalledApp> found = apps.take();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].DisplayName, "Ollama");
  EXPECT_EQ(found[0].Location, "");
  EXPECT_EQ(found[1].DisplayName, "Jan");
  EXPECT_EQ(found[1].Location, "/opt/jan");
  EXPECT_EQ(found[1].Scope, "user");
  // DesktopApp carries no version, so an application found this way is listed with an empty one.
  EXPECT_EQ(found[1].Version, "");
}

// Each entry read costs a file and its bytes; what the budget cannot pay for is not read.
TEST(DesktopEntry, ReadsNoFurtherThanTheBudget) {
  testsupport::TempDir temp;
  testsupport::FileTree tree(temp);
  // Each file is this text plus a one-letter name, 38 + 1 = 39 bytes. The byte budgets below are
  // thus 78, exactly two files; 79, one byte more, which still does not pay for a third; and 118,
  // enough for all three. A budget of exactly three files is used up but not marked spent, as no
  // entry was passed over.
  const std::string entry = "[Desktop Entry]\nType=Application\nName=";
  for (const char* name : {"a", "b", "c"}) tree.file(std::string(name) + ".desktop", entry + name);
  const struct {
    DesktopEntryBudget budget;
    std::vector<std::string> names;
    bool spent;
  } cases[] = {
      {{3, 1 << 20}, {"a", "b", "c"}, false},
      {{2, 1 << 20}, {"a", "b"}, true},
      {{10, 2 * entry.size() + 2}, {"a", "b"}, true},
      {{10, 2 * entry.size() + 3}, {"a", "b"}, true},
      {{10, 3 * entry.size() + 4}, {"a", "b", "c"}, false},
  };
  for (const auto& c : cases) {
    // A copy, because reading takes from the budget while the messages below print the amounts the
    // case began with.
    DesktopEntryBudget budget = c.budget;
    InstalledAppList apps;
    addDesktopEntries(tree.path(), kUserScope, apps, budget);
    std::vector<std::string> names;
    for (const InstalledApp& app : apps.take()) names.push_back(app.DisplayName);
    EXPECT_EQ(names, c.names) << c.budget.files << " files, " << c.budget.bytes << " bytes";
    EXPECT_EQ(budget.spent, c.spent) << c.budget.files << " files, " << c.budget.bytes;
  }
}

}  // namespace
}  // namespace tarnview::collectors
