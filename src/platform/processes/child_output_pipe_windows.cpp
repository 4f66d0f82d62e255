// clang-format off
#include <windows.h>
#include <bcrypt.h>  // needs windows.h first
#include <sddl.h>
// clang-format on

#include "platform/processes/child_output_pipe_windows.h"

#include <array>
#include <vector>

#include "platform/windows/local_memory_windows.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {
namespace {

// 128 random bits in hexadecimal.
base::Result<std::wstring> randomName() {
  // 16 bytes become 32 digits.
  std::array<unsigned char, 16> bytes{};
  const NTSTATUS status = BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (!BCRYPT_SUCCESS(status)) {
    return base::fail(base::Error("random pipe name: status " + std::to_string(status)));
  }
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring text;
  for (const unsigned char byte : bytes) {
    // High half first, so that the byte 0xa3 gives "a3".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xf];
  }
  return text;
}

// Text form of the SID of the user in the process token, as an SDDL string needs it.
base::Result<std::wstring> processUserSid() {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive())) {
    return base::fail(win32Error("open process token", GetLastError()));
  }
  DWORD size = 0;
  // This call is expected to fail: with no buffer it just stores the needed size, which includes
  // the SID that follows the TOKEN_USER structure.
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  if (!GetTokenInformation(token.get(), TokenUser, user.data(), size, &size)) {
    return base::fail(win32Error("user of process token", GetLastError()));
  }
  LocalMemory text;
  // The SID pointer leads into the user buffer, which therefore has to live until the conversion
  // is done. The system allocates the text, and LocalMemory owns it.
  if (!ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid,
                              reinterpret_cast<LPWSTR*>(text.receive()))) {
    return base::fail(win32Error("text of user SID", GetLastError()));
  }
  return std::wstring(static_cast<const wchar_t*>(text.get()));
}

// Full access for the user this process runs as (LocalSystem for the service) and no one else;
// nothing inherited.
base::Result<LocalMemory> privateDescriptor() {
  const base::Result<std::wstring> user = processUserSid();
  if (!user) return base::fail(user.error());
  // D:P is an access list protected from inherited entries; the one entry allows (A) generic all
  // access (GA) to the SID. For the user S-1-5-18 the text is D:P(A;;GA;;;S-1-5-18).
  const std::wstring text = L"D:P(A;;GA;;;" + *user + L")";
  LocalMemory descriptor;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                            descriptor.receive(), nullptr)) {
    return base::fail(win32Error("security descriptor " + toUtf8(text), GetLastError()));
  }
  return descriptor;
}

}  // namespace

base::Result<ChildOutputPipe> createChildOutputPipe() {
  const base::Result<std::wstring> random = randomName();
  if (!random) return base::fail(base::Error::wrap("create pipe", random.error()));
  base::Result<LocalMemory> descriptor = privateDescriptor();
  if (!descriptor) return base::fail(base::Error::wrap("create pipe", descriptor.error()));
  const std::wstring name = L"\\\\.\\pipe\\tarnview-" + *random;
  ChildOutputPipe pipe;
  pipe.name = toUtf8(name);
  // This structure just points at the descriptor, which must stay alive until the pipe is created.
  // FALSE keeps the read end from being inherited.
  SECURITY_ATTRIBUTES privateAccess{sizeof(SECURITY_ATTRIBUTES), descriptor->get(), FALSE};
  // FILE_FLAG_FIRST_PIPE_INSTANCE makes the call fail if a pipe of this name already exists,
  // rather than join it. The limit of one instance means that nobody else can connect once the
  // write end below is open. Data flows inward alone, with a 64 KiB input buffer.
  pipe.read.reset(CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 64 * 1024,
      0, &privateAccess));
  if (!pipe.read.valid()) return base::fail(win32Error("create pipe " + pipe.name, GetLastError()));
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Opened without FILE_FLAG_OVERLAPPED, because programs expect to write to their standard output
  // synchronously. This open also connects the pipe, so no ConnectNamedPipe call is needed before
  // reading.
  pipe.write.reset(
      CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr));
  if (!pipe.write.valid()) return base::fail(win32Error("open pipe " + pipe.name, GetLastError()));
  return pipe;
}

}  // namespace tarnview::platform
