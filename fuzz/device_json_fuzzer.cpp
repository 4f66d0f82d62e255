// device.json in the state directory: a decoded identity survives being written and read again.
#include "fuzz_expect.h"
#include "transport/identity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  base::Result<transport::Identity> decoded = transport::decodeIdentity(fuzz::textOf(data, size));
  // Input that does not decode ends here; from this point on, failing to encode or to decode again
  // counts as an error.
  if (!decoded) return 0;
  base::Result<std::string> written = transport::encodeIdentity(*decoded);
  fuzz::expect(written.has_value(), "a decoded identity can be written");
  base::Result<transport::Identity> reread = transport::decodeIdentity(*written);
  // Fields are compared, not text, since the input may be laid out differently from what is
  // written. Testing reread first keeps a failed decode from being dereferenced.
  fuzz::expect(reread && reread->DeviceID == decoded->DeviceID &&
                   reread->ServerURL == decoded->ServerURL &&
                   reread->EnrolledAt == decoded->EnrolledAt &&
                   reread->PublicKey == decoded->PublicKey,
               "a written device.json reads back the same");
  return 0;
}
