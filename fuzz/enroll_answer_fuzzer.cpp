// The console's answer to an enrollment: an accepted one is stored as device.json and loads
// back as the same identity.
#include "canned_console.h"
#include "transport/enrollment.h"
#include "transport/identity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  static fuzz::CannedAnswer answer;
  transport::Client& client = fuzz::clientAnswering(answer);
  answer.body = fuzz::textOf(data, size);
  client.identity.reset();
  if (!client.Enroll("enroll-token", {{"hostname", "fuzz"}})) return 0;
  fuzz::expect(client.identity && transport::isToken(client.identity->DeviceID),
               "an accepted enrollment yields a device id of token form");
  std::optional<transport::Identity> stored =
      transport::loadIdentity(client.identityPath(), client.ServerURL, client.PublicKeyB64());
  fuzz::expect(stored && stored->DeviceID == client.identity->DeviceID &&
                   stored->EnrolledAt == client.identity->EnrolledAt,
               "the stored identity loads back");
  return 0;
}
