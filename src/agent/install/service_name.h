#pragma once

namespace tarnview::agent {

// The Windows service's key name, for the service manager's wide-character calls.
inline constexpr wchar_t kServiceName[] = L"Tarnview";

}  // namespace tarnview::agent
