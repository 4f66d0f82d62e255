/*
 * Creates real pipes and checks the two properties that keep other programs out: the form of the
 * random name, and the access list that the system reports for the read end. The expected user
 * comes from this process's own token, read by a helper that is independent of the code under
 * test.
 */
#include "platform/processes/child_output_pipe_windows.h"

#include <aclapi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/windows/local_memory_windows.h"

namespace tarnview::platform {
namespace {

// Returns the whole TOKEN_USER buffer and not just the SID, because the SID pointer inside leads
// into that same buffer. Empty on failure.
std::vector<BYTE> tokenUser() {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive())) return {};
  DWORD size = 0;
  // Fails by design and stores the needed size.
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
  return buffer;
}

TEST(ChildOutputPipe, NamesCannotBeGuessed) {
  const auto first = createChildOutputPipe();
  const auto second = createChildOutputPipe();
  ASSERT_TRUE(first) << first.error().text();
  ASSERT_TRUE(second) << second.error().text();
  for (const std::string& name : {first->name, second->name}) {
    const std::string prefix = R"(\\.\pipe\tarnview-)";
    ASSERT_TRUE(name.starts_with(prefix)) << name;
    const std::string random = name.substr(prefix.size());
    // 128 bits at 4 bits a digit make 32 digits.
    EXPECT_EQ(random.size(), 32u) << name;
    EXPECT_EQ(random.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
  }
  EXPECT_NE(first->name, second->name);
}

// The access list holds one entry, allowing this process's user, and inherits nothing.
TEST(ChildOutputPipe, OnlyThisProcesssUserMayOpenIt) {
  const auto pipe = createChildOutputPipe();
  ASSERT_TRUE(pipe) << pipe.error().text();
  // acl will point into this descriptor, so the descriptor must outlive every use of acl.
  LocalMemory descriptor;
  PACL acl = nullptr;
  ASSERT_EQ(GetSecurityInfo(pipe->read.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &acl, nullptr, descriptor.receive()),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(acl, nullptr) << "no access list: everyone may open the pipe";
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor.get(), &control, &revision));
  // The protected flag shows that entries of a parent cannot be added.
  EXPECT_NE(control & SE_DACL_PROTECTED, 0);

  ASSERT_EQ(acl->AceCount, 1);
  void* ace = nullptr;
  ASSERT_TRUE(GetAce(acl, 0, &ace));
  const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
  ASSERT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  const std::vector<BYTE> user = tokenUser();
  ASSERT_FALSE(user.empty());
  // The SID is stored inside the entry itself, starting at SidStart, so the address of that field
  // is the address of the SID.
  EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&allowed->SidStart),
                       reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid));
}

}  // namespace
}  // namespace tarnview::platform
