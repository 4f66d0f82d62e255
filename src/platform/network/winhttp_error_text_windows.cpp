/*
 * Builds the text for a WinHTTP failure from three sources, keeping the first that answers:
 * winhttp.dll's message table, the fixed list here, then messageText without a module. The number
 * is added in every case, so a code without words can still be looked up.
 */
#include "platform/network/winhttp_error_text_windows.h"

#include <windows.h>
#include <winhttp.h>

#include <string_view>

#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {
namespace {

struct KnownCode {
  DWORD code;
  std::string_view text;
};

// Wine's winhttp.dll has no message table; these are the failures a console connection meets.
constexpr KnownCode kKnownCodes[] = {
    {ERROR_WINHTTP_TIMEOUT, "The operation timed out"},
    {ERROR_WINHTTP_NAME_NOT_RESOLVED, "The server name could not be resolved"},
    {ERROR_WINHTTP_CANNOT_CONNECT, "A connection with the server could not be established"},
    {ERROR_WINHTTP_CONNECTION_ERROR, "The connection with the server was ended"},
    {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, "The server returned an invalid response"},
    {ERROR_WINHTTP_SECURE_FAILURE, "The server's certificate could not be verified"},
    {ERROR_WINHTTP_SECURE_CHANNEL_ERROR, "A secure connection could not be set up"},
    {ERROR_WINHTTP_SECURE_CERT_CN_INVALID, "The server's certificate names another host"},
    {ERROR_WINHTTP_SECURE_CERT_DATE_INVALID,
     "The server's certificate has expired or is not yet valid"},
    {ERROR_WINHTTP_SECURE_INVALID_CA, "The server's certificate comes from an untrusted authority"},
    {ERROR_WINHTTP_OPERATION_CANCELLED, "The operation was cancelled"},
    {ERROR_WINHTTP_RESEND_REQUEST, "The request must be sent again"},
};

// An empty result means the code is not listed, and winhttpErrorText then goes on to the next
// source. The view points at a string literal, so it stays valid.
std::string_view knownText(DWORD code) {
  for (const KnownCode& known : kKnownCodes) {
    if (known.code == code) return known.text;
  }
  return {};
}

}  // namespace

std::string winhttpErrorText(unsigned long code) {
  // GetModuleHandleW finds only a DLL that is already loaded and takes no reference, so there is
  // nothing to free.
  std::string text = messageText(code, GetModuleHandleW(L"winhttp.dll"));
  if (text.empty()) text = std::string(knownText(code));
  if (text.empty()) text = messageText(code);
  const std::string number = "(WinHTTP error " + std::to_string(code) + ")";
  // With the listed words, 12029 gives "A connection with the server could not be established
  // (WinHTTP error 12029)".
  return text.empty() ? number : text + " " + number;
}

}  // namespace tarnview::platform
