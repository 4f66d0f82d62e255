/*
 * Decides whether a SID counts as a trusted owner by comparing it with well-known SIDs and, under
 * Wine, with the user of the process token; a Windows call that fails counts as no match.
 */
#include "platform/state_protection/trusted_owner_windows.h"

#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/wine_windows.h"

namespace tarnview::platform {
namespace {

bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) {
  BYTE buffer[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof buffer;
  return CreateWellKnownSid(type, nullptr, buffer, &size) && EqualSid(sid, buffer);
}

}  // namespace

bool isSystemOrAdministrators(PSID sid) {
  return isWellKnown(sid, WinLocalSystemSid) || isWellKnown(sid, WinBuiltinAdministratorsSid);
}

bool isProcessUser(PSID sid) {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive())) return false;
  // User.Sid points to a SID stored behind the struct in this same buffer, hence the extra room.
  alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  return GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size) &&
         EqualSid(sid, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

bool trustedOwner(PSID owner) {
  return isSystemOrAdministrators(owner) || (runningUnderWine() && isProcessUser(owner));
}

}  // namespace tarnview::platform
