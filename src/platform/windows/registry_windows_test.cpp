/*
 * Exercises the registry wrapper against the real HKLM hive, so the process needs the right to
 * write below HKLM\SOFTWARE. Each test works below one key with a random suffix: created() makes
 * it where a test needs it up front, and the fixture's destructor removes the whole tree. Some
 * tests read back through a second handle with narrower access than the one that wrote. Error
 * texts are compared too, since they name the full path of the key or value.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <random>

#include "platform/windows/registry.h"

namespace tarnview::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A key of the test's own below HKLM, deleted with everything in it afterwards.
class RegistryTest : public ::testing::Test {
 protected:
  // The random suffix makes it unlikely that overlapping runs, or leftovers of a run that died
  // before its destructor, meet in the same key.
  RegistryTest()
      : subkey_("SOFTWARE\\TarnviewRegistryTest-" + std::to_string(std::random_device()())) {}
  // The result is dropped because the key may already be gone: MissingKeysAreErrorsThatNameThem
  // deletes the tree itself.
  ~RegistryTest() override { (void)deleteRegistryTree(RegistryRoot::LocalMachine, subkey_); }

  RegistryKey created() {
    auto key = RegistryKey::create(RegistryRoot::LocalMachine, subkey_);
    EXPECT_TRUE(key) << key.error().text();
    return std::move(*key);
  }

  // ASCII only, which RawDataEdgeCases relies on when it widens the path byte by byte.
  std::string subkey_;
};

TEST_F(RegistryTest, ValuesReadBackAsWritten) {
  RegistryKey key = created();
  // The last character takes four bytes in UTF-8 and a surrogate pair in UTF-16, so the round trip
  // covers more than single units.
  ASSERT_TRUE(key.setString("Text", "caf\xc3\xa9 \xf0\x9f\xa6\x99"));
  ASSERT_TRUE(key.setExpandString("Expand", "%SystemRoot%\\x"));
  // With the top bit set, a read that sign-extended the value to 64 bits would give a different
  // number.
  ASSERT_TRUE(key.setDWord("DWord", 0xFFFFFFFFu));
  ASSERT_TRUE(key.setQWord("QWord", 0x1122334455667788u));
  // An empty string also marks the end of a stored list, so a reader stopping at the first one
  // would return only the first path.
  ASSERT_TRUE(key.setStrings("Multi", {"C:\\a", "", "D:\\b"}));
  ASSERT_TRUE(key.setStrings("EmptyMulti", {}));

  // A separate handle with query access alone shows that the values are in the registry and that
  // reading needs no further right.
  auto reader = RegistryKey::open(RegistryRoot::LocalMachine, subkey_, RegistryAccess::QueryValues);
  ASSERT_TRUE(reader) << reader.error().text();
  EXPECT_EQ(reader->readString("Text"), "caf\xc3\xa9 \xf0\x9f\xa6\x99");
  // The variable comes back unexpanded, as it was stored.
  EXPECT_EQ(reader->readString("Expand"), "%SystemRoot%\\x");
  EXPECT_EQ(reader->readInteger("DWord"), 0xFFFFFFFFu);
  EXPECT_EQ(reader->readInteger("QWord"), 0x1122334455667788u);
  // An error becomes a list that cannot match, so the failure is reported instead of dereferencing
  // a missing value.
  EXPECT_THAT(reader->readStrings("Multi").value_or(std::vector<std::string>{"<error>"}),
              ElementsAre("C:\\a", "", "D:\\b"));
  EXPECT_EQ(reader->readStrings("EmptyMulti"), std::vector<std::string>{});
}

TEST_F(RegistryTest, RawDataEdgeCases) {
  RegistryKey key = created();
  HKEY native = nullptr;
  // The native call selects the 64-bit view explicitly, as a 32-bit process would otherwise be
  // redirected away from the 64-bit SOFTWARE key.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, std::wstring(subkey_.begin(), subkey_.end()).c_str(),
                          0, KEY_SET_VALUE | KEY_WOW64_64KEY, &native),
            ERROR_SUCCESS);
  // Stores exactly the units given and adds no terminator: L"abc" goes in as 3 units, 6 bytes.
  const auto setRaw = [&](const wchar_t* name, DWORD type, std::wstring_view units) {
    ASSERT_EQ(RegSetValueExW(native, name, 0, type, reinterpret_cast<const BYTE*>(units.data()),
                             static_cast<DWORD>(units.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);
  };
  // Text ends at the first NUL, with or without a terminator stored.
  setRaw(L"Unterminated", REG_SZ, L"abc");
  // The explicit length is needed because a view made from the bare literal would end at the
  // embedded NUL.
  setRaw(L"Embedded", REG_SZ, std::wstring_view(L"ab\0cd", 5));
  // A list without its final terminator still ends with its last string.
  setRaw(L"ShortMulti", REG_MULTI_SZ, std::wstring_view(L"a\0b", 3));
  // These five units are the regular form, a NUL after each string and one more for the list, and
  // must read the same as the three units above.
  setRaw(L"ExtraMulti", REG_MULTI_SZ, std::wstring_view(L"a\0b\0\0", 5));
  RegCloseKey(native);

  EXPECT_EQ(key.readString("Unterminated"), "abc");
  EXPECT_EQ(key.readString("Embedded"), "ab");
  EXPECT_EQ(key.readStrings("ShortMulti"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(key.readStrings("ExtraMulti"), (std::vector<std::string>{"a", "b"}));
}

TEST_F(RegistryTest, WrongTypesAndMissingValuesAreErrors) {
  RegistryKey key = created();
  ASSERT_TRUE(key.setString("Text", "5"));
  ASSERT_TRUE(key.setDWord("DWord", 5));
  // The bytes are those of a little-endian DWORD 5, yet readInteger must refuse them: the stored
  // type decides, not the size.
  ASSERT_TRUE(key.setBinary("FourBytes", std::string("\x05\0\0\0", 4)));
  ASSERT_TRUE(key.setStrings("Multi", {"a"}));

  const std::string where = "read registry value HKLM\\" + subkey_ + "\\";
  // Type 1 is REG_SZ; the digit in the text is not parsed as a number.
  EXPECT_EQ(key.readInteger("Text").error().text(), where + "Text: unexpected type 1");
  EXPECT_FALSE(key.readInteger("FourBytes"));
  EXPECT_FALSE(key.readInteger("Multi"));
  EXPECT_FALSE(key.readString("DWord"));
  EXPECT_FALSE(key.readString("Multi"));
  EXPECT_FALSE(key.readStrings("Text"));
  // Only the start is compared, as the rest is the system's own message.
  EXPECT_THAT(key.readString("Missing").error().text(), StartsWith(where + "Missing: "));
}

TEST_F(RegistryTest, ReadsWithinAByteLimitAndListsWithinACount) {
  RegistryKey key = created();
  ASSERT_TRUE(key.setString("Text", "abc"));  // 8 bytes stored, the terminator with them
  for (const char* name : {"b", "a", "c"})
    ASSERT_TRUE(RegistryKey::create(RegistryRoot::LocalMachine, subkey_ + "\\" + name));

  EXPECT_EQ(key.readString("Text", 8), "abc");
  // Three characters and the terminator make 4 units of 2 bytes, so a limit of 8 is just enough
  // and 7 is refused.
  const auto refused = key.readString("Text", 7);
  ASSERT_FALSE(refused);
  ASSERT_NE(refused.error().find<RegistryValueTooLarge>(), nullptr);
  EXPECT_EQ(refused.error().find<RegistryValueTooLarge>()->bytes, 8u);
  EXPECT_EQ(refused.error().text(),
            "read registry value HKLM\\" + subkey_ + "\\Text: 8 bytes, more than 7");
  // A missing value fails with another kind of error, so callers can tell it from one that is too
  // large.
  EXPECT_EQ(key.readString("Missing", 7).error().find<RegistryValueTooLarge>(), nullptr);

  // The keys were made as b, a, c; a limit of 2 keeps the first two by name, not by creation.
  EXPECT_THAT(key.subkeyNames(2), ElementsAre("a", "b"));
  EXPECT_THAT(key.subkeyNames(), ElementsAre("a", "b", "c"));
  EXPECT_EQ(key.subkeyCount(), 3u);
}

TEST_F(RegistryTest, DeletingAValueKeepsTheOthers) {
  {
    // The block closes the creating handle, so what follows depends only on handles with narrower
    // rights.
    RegistryKey key = created();
    ASSERT_TRUE(key.setString("Token", "tok"));
    ASSERT_TRUE(key.setString("Other", "x"));
  }
  auto setter = RegistryKey::open(RegistryRoot::LocalMachine, subkey_, RegistryAccess::SetValues);
  ASSERT_TRUE(setter) << setter.error().text();
  ASSERT_TRUE(setter->deleteValue("Token"));
  // Deleting a value that is already gone is an error, not a silent success.
  EXPECT_THAT(setter->deleteValue("Token").error().text(),
              StartsWith("delete registry value HKLM\\" + subkey_ + "\\Token: "));

  auto reader = RegistryKey::open(RegistryRoot::LocalMachine, subkey_, RegistryAccess::QueryValues);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(reader->readString("Token"));
  EXPECT_EQ(reader->readString("Other"), "x");
}

TEST_F(RegistryTest, MissingKeysAreErrorsThatNameThem) {
  // created() is not called here, since the key must not exist yet.
  const auto missing =
      RegistryKey::open(RegistryRoot::LocalMachine, subkey_, RegistryAccess::QueryValues);
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error().text(), StartsWith("open registry key HKLM\\" + subkey_ + ": "));
  EXPECT_THAT(deleteRegistryTree(RegistryRoot::LocalMachine, subkey_).error().text(),
              HasSubstr(subkey_));

  // Creating makes the missing parents; deleting the tree removes them with their values.
  ASSERT_TRUE(RegistryKey::create(RegistryRoot::LocalMachine, subkey_ + "\\a\\b"));
  ASSERT_TRUE(deleteRegistryTree(RegistryRoot::LocalMachine, subkey_));
  EXPECT_FALSE(RegistryKey::open(RegistryRoot::LocalMachine, subkey_, RegistryAccess::QueryValues));
}

}  // namespace
}  // namespace tarnview::platform
