/*
 * Checks the error text both directly by code and through a real request that fails on a local
 * port.
 */
#include "platform/network/winhttp_error_text_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/network/http_client.h"
#include "testsupport/loopback_socket.h"

namespace tarnview::platform {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(WinHttpErrorText, EveryCodeTheAgentMeetsHasWordsAndItsNumber) {
  // These codes are all in the fixed list, so they have words even where winhttp.dll offers none.
  for (const unsigned long code : {12002ul, 12007ul, 12029ul, 12030ul, 12152ul, 12175ul}) {
    const std::string text = winhttpErrorText(code);
    EXPECT_THAT(text, ::testing::EndsWith(" (WinHTTP error " + std::to_string(code) + ")"));
    // A leading "(" would mean that the number stands alone.
    EXPECT_NE(text.front(), '(') << code;
  }
  EXPECT_EQ(winhttpErrorText(12999), "(WinHTTP error 12999)");
}

// A port that no one listens on any more: the failure reads as words, not a bare number.
TEST(WinHttpErrorText, ARefusedConnectionSaysSo) {
  int port = 0;
  {
    // The inner block destroys the socket before the request is sent, while port keeps the number
    // it had.
    auto socket = testsupport::LoopbackSocket::listen(false);
    ASSERT_TRUE(socket.has_value()) << socket.error().text();
    port = socket->localPort();
  }
  HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(port) + "/";
  const auto response = sendHttpRequest(request);
  ASSERT_FALSE(response.has_value());
  EXPECT_THAT(response.error().text(), HasSubstr("(WinHTTP error 12029)"));
  EXPECT_THAT(response.error().text(), Not(HasSubstr("Windows error")));
}

}  // namespace
}  // namespace tarnview::platform
