// The firmware's SMBIOS table as the system hands it out: an 8-byte header holding the table's
// length, then the table.
#include <algorithm>
#include <string>

#include "collectors/host/smbios_table.h"
#include "fuzz_expect.h"

namespace {

bool sameIdentity(const tarnview::collectors::SystemIdentity& a,
                  const tarnview::collectors::SystemIdentity& b) {
  return a.manufacturer == b.manufacturer && a.product == b.product && a.serial == b.serial;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  const std::string_view raw = fuzz::textOf(data, size);
  const collectors::SystemIdentity identity = collectors::systemIdentityFromSmbios(raw);
  const std::string_view table = raw.substr(std::min<std::size_t>(size, 8));
  for (const std::string* field : {&identity.manufacturer, &identity.product, &identity.serial}) {
    fuzz::expect(field->find('\0') == std::string::npos, "a field holds no NUL");
    fuzz::expect(field->empty() || table.find(*field) != std::string_view::npos,
                 "a field is text of the table");
  }
  // Bytes past the length the header gives are no part of the table.
  const std::uint32_t length =
      size < 8 ? 0
               : data[4] | data[5] << 8 | data[6] << 16 | static_cast<std::uint32_t>(data[7]) << 24;
  if (size >= 8 && size - 8 >= length) {
    // A system structure whose fields all name the string "Junk".
    const std::string longer =
        std::string(raw) + std::string("\x01\x08\0\0\x01\x01\0\x01Junk\0\0", 14);
    fuzz::expect(sameIdentity(collectors::systemIdentityFromSmbios(longer), identity),
                 "what follows the table changes nothing");
  }
  return 0;
}
