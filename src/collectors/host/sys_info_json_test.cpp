/*
 * Compares the whole encoded text with the expected one, so a change in key order, escaping or the
 * handling of empty values shows up.
 */
#include "collectors/host/sys_info_json.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

// A failed finish marks the test as failed and yields "". ASSERT_TRUE cannot be used here, as it
// returns without a value.
std::string encode(const SysInfo& info, base::json::Style style) {
  base::json::Writer writer(style);
  writeSysInfo(writer, info);
  auto text = writer.finish();
  EXPECT_TRUE(text) << text.error().text();
  return text.value_or("");
}

TEST(SysInfoJson, FieldsInOrderWithoutHomes) {
  // Values are matched to SysInfo's members by position, so reordering those changes this record.
  // The home is set to show that it stays out of the output.
  const SysInfo info{"pc-1",
                     "windows",
                     "Windows 11 Pro 10.0.22631",
                     "amd64",
                     "SN<1>",
                     "Dell Inc. XPS",
                     "alice",
                     {"10.0.0.2", "fd00::5"},
                     {"C:\\Users\\alice"}};
  EXPECT_EQ(encode(info, base::json::Style::Compact),
            R"({"hostname":"pc-1","os":"windows","os_version":"Windows 11 Pro 10.0.22631",)"
            R"("arch":"amd64","serial":"SN\u003c1\u003e","model":"Dell Inc. XPS",)"
            R"("username":"alice","ips":["10.0.0.2","fd00::5"]})");
}

TEST(SysInfoJson, NoAddressesIsNull) {
  EXPECT_EQ(encode(SysInfo{}, base::json::Style::Indented),
            "{\n  \"hostname\": \"\",\n  \"os\": \"\",\n  \"os_version\": \"\",\n"
            "  \"arch\": \"\",\n  \"serial\": \"\",\n  \"model\": \"\",\n  \"username\": \"\",\n"
            "  \"ips\": null\n}");
}

}  // namespace
}  // namespace tarnview::collectors
