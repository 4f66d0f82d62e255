#pragma once

#include <cstdint>
#include <string_view>

namespace tarnview::collectors {

// The decisions behind opening a Windows process for reading its memory, kept apart from the
// system calls so that both targets test them.

// Whether the image is the local security authority (lsass.exe, whose memory holds the
// machine's credentials) or another process Windows cannot run without (csrss.exe, wininit.exe,
// smss.exe, services.exe), each in the system directory. Security software treats any reader of
// their memory as a credential thief, and nothing that the agent looks for runs as them.
bool isCriticalSystemImage(std::string_view imagePath);

// Whether the answer to the protection query (NtQueryInformationProcess with
// ProcessProtectionInformation: an NTSTATUS and a one-byte PS_PROTECTION) lets the process's
// memory be read: only an unprotected level (a protection type of zero) does, or a system that
// does not know the query at all (Windows before 8.1, and Wine, answer STATUS_INVALID_INFO_CLASS).
// Those systems have no light protection, and their kernel itself refuses memory reading to the
// fully protected processes they have, so the open that follows decides. Any other failure
// (access denied, say) leaves the level unknown, and then the memory is not read.
bool protectionAllowsReading(std::uint32_t status, std::uint8_t protection);

}  // namespace tarnview::collectors
