#pragma once

#include <string>
#include <vector>

#include "testsupport/killable_child.h"
#include "testsupport/temp_dir.h"

// Test support for the Windows target: tests/fake_tool/fake_tool.cpp stands in for tools that
// Wine lacks, at the tools' own paths, and prints the fixtures given here.
namespace tarnview::testsupport {

// A program built beside the test binary, such as "fake_tool.exe".
std::string testProgramPath(const std::string& fileName);

// fake_tool.exe, built beside the test binary.
inline std::string fakeToolPath() { return testProgramPath("fake_tool.exe"); }

// A program built beside the test binary (such as "library_holder.exe"), copied to `path` and
// started there with `arguments`; returns once it has printed `ready`, and throws when it does
// not within 20 seconds.
KillableChild startProgramCopy(const std::string& program, const std::string& path,
                               const std::vector<std::string>& arguments, const std::string& ready);

// For the lifetime of the object: the fake tool in place of the tools installed, and a fixture
// directory of its own. Afterwards the original tools are back.
class FakeTools {
 public:
  FakeTools();
  ~FakeTools();
  FakeTools(const FakeTools&) = delete;
  FakeTools& operator=(const FakeTools&) = delete;

  // Copies the fake tool to path (such as system32("tasklist.exe")), keeping a file that is
  // there aside until the object goes away.
  void install(const std::string& path);

  // The tool called `tool` (its file name without ".exe", in lower case) prints output and
  // exits with exitCode when match occurs in its arguments joined with spaces; "*" matches
  // any. The first response that matches wins.
  void respond(const std::string& tool, const std::string& match, const std::string& output,
               int exitCode = 0);

 private:
  testsupport::TempDir fixtures_;
  std::vector<std::string> installed_;
  int responses_ = 0;
};

}  // namespace tarnview::testsupport
