#include "rules/rule_store.h"

#include <sodium.h>

#include <array>

#include "platform/files/path.h"
#include "platform/state_protection/state_files.h"
#include "rules/pack_decode.h"
#include "platform/state_protection/state_file_names.h"

namespace tarnview::rules {
namespace {

// Set by the build (TARNVIEW_RULES_PUBKEY); an empty key decodes to nothing usable, so a build
// without one trusts no downloaded pack.
constexpr std::string_view kRulesPublicKeyHex = TARNVIEW_RULES_PUBKEY;
constexpr bool kRulesKeyIsTest = TARNVIEW_RULES_KEY_IS_TEST;

constexpr unsigned kCacheFileMode = 0600;

std::string_view trimSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

std::string_view trustedKeyHex() { return kRulesPublicKeyHex; }

bool trustsTestKey() { return kRulesKeyIsTest; }

base::Status verifyWithKey(std::string_view publicKeyHex, std::string_view packText,
                           std::string_view signature) {
  if (!sodiumReady()) return base::fail("libsodium initialisation failed");
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
  std::size_t keyLength = 0;
  // Without an end pointer both decoders refuse text they cannot consume completely.
  if (sodium_hex2bin(key.data(), key.size(), publicKeyHex.data(), publicKeyHex.size(), nullptr,
                     &keyLength, nullptr) != 0 ||
      keyLength != key.size()) {
    return base::fail("embedded rules public key invalid");
  }
  const std::string_view base64 = trimSpace(signature);
  std::array<unsigned char, crypto_sign_BYTES> sig{};
  std::size_t sigLength = 0;
  if (sodium_base642bin(sig.data(), sig.size(), base64.data(), base64.size(), "\r\n", &sigLength,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      sigLength != sig.size()) {
    return base::fail("rule pack signature malformed");
  }
  const auto* message = reinterpret_cast<const unsigned char*>(packText.data());
  if (crypto_sign_verify_detached(sig.data(), message, packText.size(), key.data()) != 0) {
    return base::fail("rule pack signature invalid");
  }
  return {};
}

base::Status Verify(std::string_view packText, std::string_view signature) {
  return verifyWithKey(kRulesPublicKeyHex, packText, signature);
}

base::Status Save(const std::string& stateDir, std::string_view packText,
                  std::string_view signature) {
  if (base::Status verified = Verify(packText, signature); !verified) return verified;
  if (base::Result<Pack> pack = parse(packText); !pack) return base::fail(std::move(pack.error()));
  const std::string packPath = platform::joinPath(stateDir, platform::kRulesFileName);
  const std::string temporary = packPath + ".tmp";
  const std::string signatureText = std::string(trimSpace(signature)) + "\n";
  // Both files are renamed into place whole, the pack right after the signature, so that a
  // failure or a kill leaves each file old or new, and the pair disagrees (and loads as the
  // built-in pack) only between the two renames. A signature rewritten in place could be cut
  // short and lose the cached pack.
  base::Status status = platform::writeStateFileDurable(temporary, packText, kCacheFileMode);
  if (status) {
    status = platform::writeStateFileAtomic(platform::joinPath(stateDir, platform::kRulesSignatureFileName),
                                            signatureText, kCacheFileMode);
  }
  if (status) status = platform::renameStateFile(temporary, packPath);
  return status;
}

LoadedPack Load(const std::string& stateDir) {
  base::Result<std::string> packText =
      platform::readStateFile(platform::joinPath(stateDir, platform::kRulesFileName));
  base::Result<std::string> signature =
      platform::readStateFile(platform::joinPath(stateDir, platform::kRulesSignatureFileName));
  if (packText && signature && Verify(*packText, *signature)) {
    if (base::Result<Pack> pack = parse(*packText)) return {std::move(*pack), "cache"};
  }
  return {Embedded(), "embedded"};
}

}  // namespace tarnview::rules
