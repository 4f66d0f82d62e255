#include "collectors/host/smbios_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace tarnview::collectors {
namespace {

using ::testing::FieldsAre;

using namespace std::string_literals;

// Type 0 (firmware) with one string, type 1 (system) whose string numbers are the given ones,
// its strings, then the end-of-table structure.
std::string tableWithSystem(char manufacturer, char product, char serial,
                            const std::string& strings) {
  const std::string firmware = "\x00\x05\x00\x00\x01"s + "Dell Inc. 1.2\0\0"s;
  std::string system = "\x01\x08\x01\x00"s;
  system += manufacturer;
  system += product;
  system += '\x00';  // version
  system += serial;
  system += strings;
  const std::string end = "\x7f\x04\x02\x00\0\0"s;
  return firmware + system + end;
}

std::string raw(const std::string& table) {
  const auto n = static_cast<std::uint32_t>(table.size());
  std::string header = "\x00\x03\x04\x00"s;
  for (int shift = 0; shift < 32; shift += 8) header += static_cast<char>((n >> shift) & 0xff);
  return header + table;
}

TEST(SmbiosTable, ReadsMakerProductAndSerialOfTheSystemStructure) {
  const std::string strings =
      "Dell Inc.\0XPS 13 9340\0"
      "7XK2L33\0\0"s;
  EXPECT_THAT(systemIdentityFromSmbios(raw(tableWithSystem(1, 2, 3, strings))),
              FieldsAre("Dell Inc.", "XPS 13 9340", "7XK2L33"));
}

TEST(SmbiosTable, MissingOrDamagedFieldsStayEmpty) {
  const std::string strings = "Dell Inc.\0XPS 13 9340\0\0"s;
  struct Case {
    std::string raw;
    SystemIdentity expected;
  };
  const std::string whole = raw(tableWithSystem(1, 2, 3, strings));
  const Case cases[] = {
      // String number 0 means none; 3 names a string the set lacks.
      {raw(tableWithSystem(0, 2, 3, strings)), {"", "XPS 13 9340", ""}},
      // The table ends within the product's name.
      {whole.substr(0, whole.size() - 16), {"Dell Inc.", "", ""}},
      {raw("\x7f\x04\x02\x00\0\0"s), {}},
      {"\x00\x03"s, {}},
      {raw(std::string("\x01\x02", 2)), {}},
  };
  for (const Case& c : cases) {
    const SystemIdentity found = systemIdentityFromSmbios(c.raw);
    EXPECT_THAT(found, FieldsAre(c.expected.manufacturer, c.expected.product, c.expected.serial));
  }
}

}  // namespace
}  // namespace tarnview::collectors
