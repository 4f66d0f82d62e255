/*
 * Checks that the program directory follows the environment lookup handed in, and that an empty
 * ProgramFiles gives the same fallback as a missing one.
 */
#include "agent/install/install_dir_windows.h"

#include <gtest/gtest.h>

#include "testsupport/env_of.h"

namespace tarnview::agent {
namespace {

using tarnview::testsupport::envOf;

TEST(InstallDirWindows, UnderProgramFilesOrItsUsualPlace) {
  EXPECT_EQ(installDir(envOf({{"ProgramFiles", "D:\\Apps"}})), "D:\\Apps\\Tarnview");
  EXPECT_EQ(installDir(envOf({{"ProgramFiles", ""}})), "C:\\Program Files\\Tarnview");
  EXPECT_EQ(installDir(envOf({})), "C:\\Program Files\\Tarnview");
}

}  // namespace
}  // namespace tarnview::agent
