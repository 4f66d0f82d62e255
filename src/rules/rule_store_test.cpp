/*
 * Checks signature verification by itself first, then the cache on disk. The verification tests
 * sign small generated packs and vary the signature, the signed text or the public key. The
 * RuleStoreFiles tests go through Save and Load in a temporary directory, often changing a file in
 * between, and tell from the loaded source and version whether the cache or the built-in pack was
 * used.
 */
#include "rules/rule_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/whole_file.h"
#include "rules/pack_decode.h"
#include "testsupport/rules_signer.h"
#include "testsupport/temp_dir.h"

namespace tarnview::rules {
namespace {

using testsupport::otherSigner;
using testsupport::testKeySigner;

// Repeats one rule, id "r", `rules` times with a comma before each but the first. An empty version
// or a count above kMaxRules gives a pack that can be signed but is refused.
std::string packText(const std::string& version, std::size_t rules = 1) {
  std::string text = R"({"version":")" + version + R"(","rules":[)";
  for (std::size_t i = 0; i < rules; ++i) {
    text += std::string(i > 0 ? "," : "") + R"({"id":"r","match":{"type":"process"}})";
  }
  return text + "]}\n";
}

// Gives well-formed base64, so that only the decoded length can be at fault. 65 bytes encode to 88
// characters, just as the 64 bytes of a signature do, so the length of the text alone cannot tell
// them apart.
std::string base64OfBytes(std::size_t count) {
  const std::vector<unsigned char> bytes(count, 0x5a);
  return testsupport::toBase64(bytes.data(), bytes.size());
}

TEST(RuleStore, VerifyAcceptsTheSignatureWithSurroundingWhiteSpaceAndInnerLineBreaks) {
  const std::string pack = packText("1");
  const std::string sig = testKeySigner().sign(pack);
  // The inner line break falls after 40 characters, which is ten whole base64 groups of four.
  const std::string signatures[] = {
      sig,
      sig + "\r\n",
      " \t" + sig + " \n",
      sig.substr(0, 40) + "\r\n" + sig.substr(40),
  };
  for (const std::string& signature : signatures) {
    const base::Status status = Verify(pack, signature);
    // The streamed message is evaluated only when the check fails, so error() is not called on a
    // good status.
    EXPECT_TRUE(status) << signature << ": " << status.error().text();
  }
}

TEST(RuleStore, VerifyRefusals) {
  const std::string pack = packText("1");
  const std::string sig = testKeySigner().sign(pack);
  struct Case {
    std::string signature;
    std::string error;
  };
  // The first two signatures are well formed and fail only against the key or the text; the others
  // are refused for their form. A space in the middle is malformed although a line break there is
  // accepted.
  const Case cases[] = {
      {otherSigner().sign(pack), "rule pack signature invalid"},
      {testKeySigner().sign(pack + " "), "rule pack signature invalid"},
      {"", "rule pack signature malformed"},
      {"not base64 at all", "rule pack signature malformed"},
      {base64OfBytes(63), "rule pack signature malformed"},
      {base64OfBytes(65), "rule pack signature malformed"},
      {sig.substr(0, sig.size() - 2), "rule pack signature malformed"},  // padding missing
      {sig.substr(0, 40) + " " + sig.substr(40), "rule pack signature malformed"},
  };
  for (const Case& c : cases) {
    const base::Status status = Verify(pack, c.signature);
    // ASSERT rather than EXPECT, because the next line needs a status that holds an error.
    ASSERT_FALSE(status) << c.signature;
    EXPECT_EQ(status.error().text(), c.error) << c.signature;
  }
}

TEST(RuleStore, UnusablePublicKeyRefusesEverySignature) {
  const std::string pack = packText("1");
  const std::string sig = testKeySigner().sign(pack);
  // A key has 64 hexadecimal characters. These are empty, two short, two over, and of the right
  // length with one character that is not hexadecimal. The signature itself is good, so the
  // refusal comes from the key.
  const std::vector<std::string> keys = {"", std::string(62, 'a'), std::string(66, 'a'),
                                         std::string(63, 'a') + "g"};
  for (const std::string& key : keys) {
    const base::Status status = verifyWithKey(key, pack, sig);
    ASSERT_FALSE(status) << key;
    EXPECT_EQ(status.error().text(), "embedded rules public key invalid") << key;
  }
}

class RuleStoreFiles : public ::testing::Test {
 protected:
  std::string read(const std::string& name) const {
    // The placeholder turns an absent file into a readable mismatch in the comparison.
    return platform::readFile(dir_.path(name)).value_or("<missing>");
  }
  void write(const std::string& name, const std::string& bytes) const {
    ASSERT_TRUE(platform::writeFile(dir_.path(name), bytes, 0600));
  }
  // A failed ASSERT here returns from this helper only; the calling test carries on.
  void save(const std::string& pack, const std::string& signature) const {
    const base::Status saved = Save(dir_.path(), pack, signature);
    ASSERT_TRUE(saved) << saved.error().text();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir_.dir() / name); }

  testsupport::TempDir dir_;
};

TEST_F(RuleStoreFiles, EmptyOrMissingStateDirectoryGivesTheBuiltInPack) {
  for (const std::string& stateDir : {dir_.path(), dir_.path("absent")}) {
    const LoadedPack loaded = Load(stateDir);
    EXPECT_EQ(loaded.source, "embedded");
    EXPECT_EQ(loaded.pack.Version, Embedded().Version);
    EXPECT_EQ(loaded.pack.Rules.size(), Embedded().Rules.size());
  }
}

TEST_F(RuleStoreFiles, SaveKeepsThePackBytesAndTheTrimmedSignature) {
  const std::string pack = packText("2027.01.01-1");
  const std::string sig = testKeySigner().sign(pack);
  save(pack, "  " + sig + " \r\n");
  // The signature covers the exact bytes, so the pack must come back unchanged, final newline
  // included.
  EXPECT_EQ(read("rules.json"), pack);
  EXPECT_EQ(read("rules.sig"), sig + "\n");
  EXPECT_FALSE(exists("rules.json.tmp"));
  const LoadedPack loaded = Load(dir_.path());
  EXPECT_EQ(loaded.source, "cache");
  EXPECT_EQ(loaded.pack.Version, "2027.01.01-1");
}

TEST_F(RuleStoreFiles, LoadChecksWhatItReads) {
  const std::string pack = packText("cached");
  const std::string sig = testKeySigner().sign(pack);
  // One rule over the limit, and signed with the accepted key below, so that only the parsing step
  // can turn it down.
  const std::string oversized = packText("big", kMaxRules + 1);
  struct Case {
    std::string name;
    std::function<void()> change;
    std::string source;
  };
  const Case cases[] = {
      {"untouched", [] {}, "cache"},
      {"signature ends in CRLF", [&] { write("rules.sig", sig + "\r\n"); }, "cache"},
      {"signature missing", [&] { std::filesystem::remove(dir_.dir() / "rules.sig"); }, "embedded"},
      {"space added to pack", [&] { write("rules.json", " " + pack); }, "embedded"},
      {"signed by another key", [&] { write("rules.sig", otherSigner().sign(pack)); }, "embedded"},
      {"signed but does not parse",
       [&] {
         write("rules.json", oversized);
         write("rules.sig", testKeySigner().sign(oversized));
       },
       "embedded"},
  };
  for (const Case& c : cases) {
    // Saving again undoes what the previous case changed, such as the removed signature file.
    save(pack, sig);
    c.change();
    const LoadedPack loaded = Load(dir_.path());
    EXPECT_EQ(loaded.source, c.source) << c.name;
    EXPECT_EQ(loaded.pack.Version, c.source == "cache" ? "cached" : Embedded().Version) << c.name;
  }
}

TEST_F(RuleStoreFiles, RefusedSaveWritesNothingAndKeepsTheCache) {
  const std::string pack = packText("kept");
  const std::string sig = testKeySigner().sign(pack);
  save(pack, sig);
  const std::string oversized = packText("big", kMaxRules + 1);
  const std::string unversioned = packText("");
  const std::string fresh = packText("fresh");
  struct Case {
    std::string pack;
    std::string signature;
    std::string error;
  };
  // The first two packs carry good signatures, so their content is what gets refused; the last
  // three pair a good pack with a bad signature.
  const Case cases[] = {
      {oversized, testKeySigner().sign(oversized), "rule pack has 501 rules (max 500)"},
      {unversioned, testKeySigner().sign(unversioned), "rule pack empty"},
      {fresh, base64OfBytes(63), "rule pack signature malformed"},
      {fresh, "%%%", "rule pack signature malformed"},
      {fresh, otherSigner().sign(fresh), "rule pack signature invalid"},
  };
  // The cache is saved once, before the loop, so damage done by one refused save would also show
  // in the cases after it.
  for (const Case& c : cases) {
    const base::Status saved = Save(dir_.path(), c.pack, c.signature);
    ASSERT_FALSE(saved) << c.error;
    EXPECT_EQ(saved.error().text(), c.error);
    EXPECT_EQ(read("rules.json"), pack) << c.error;
    EXPECT_EQ(read("rules.sig"), sig + "\n") << c.error;
    EXPECT_FALSE(exists("rules.json.tmp")) << c.error;
    EXPECT_EQ(Load(dir_.path()).pack.Version, "kept") << c.error;
  }
}

TEST_F(RuleStoreFiles, SaveIntoAMissingDirectoryFails) {
  // Pack and signature are both good, which leaves the absent directory as the reason for the
  // failure.
  const std::string pack = packText("1");
  EXPECT_FALSE(Save(dir_.path("absent"), pack, testKeySigner().sign(pack)));
}

}  // namespace
}  // namespace tarnview::rules
