// device.key in the state directory: a file is taken as a key exactly when it holds 64
// hexadecimal characters, and the key file the agent writes for that seed reads back the same.
#include <algorithm>
#include <cctype>

#include "base/unicode/unicode.h"
#include "fuzz_expect.h"
#include "transport/device_key.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  using transport::DeviceKey;
  const std::string_view text = fuzz::textOf(data, size);
  const std::optional<DeviceKey::Seed> seed = DeviceKey::seedOfKeyFile(text);
  const std::string_view hex = base::unicode::trimSpace(text);
  const bool allHex = std::ranges::all_of(
      hex, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
  fuzz::expect(seed.has_value() == (hex.size() == 64 && allHex),
               "a key file is accepted exactly when it holds 64 hexadecimal characters");
  if (!seed) return 0;

  const std::string written = DeviceKey::fromSeed(*seed).seedHex();
  fuzz::expect(written == base::unicode::toLower(hex),
               "the seed written is the file's text in lower case");
  fuzz::expect(DeviceKey::seedOfKeyFile(written) == seed, "a written key file reads back the same");
  return 0;
}
