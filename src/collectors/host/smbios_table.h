#pragma once

#include <string>
#include <string_view>

namespace tarnview::collectors {

// The system's maker, product and serial number, as its firmware records them.
struct SystemIdentity {
  std::string manufacturer;
  std::string product;
  std::string serial;
};

// The system information structure (type 1) of the firmware's SMBIOS table, given whole as the
// system hands it out: an 8-byte header whose last four bytes are the table's length, then the
// table. Fields the table lacks, or holds past its end, are empty.
SystemIdentity systemIdentityFromSmbios(std::string_view raw);

}  // namespace tarnview::collectors
