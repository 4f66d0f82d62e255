#pragma once

#include <sodium.h>

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/files/whole_file.h"
#include "testsupport/source_tree.h"

namespace tarnview::testsupport {

// Padded standard Base64, the form rule-pack signatures travel in.
inline std::string toBase64(const unsigned char* bytes, std::size_t size) {
  std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// Signs rule packs with an Ed25519 key derived from a seed.
class RulesSigner {
 public:
  using Seed = std::array<unsigned char, crypto_sign_SEEDBYTES>;

  explicit RulesSigner(const Seed& seed) {
    if (sodium_init() < 0) throw std::runtime_error("sodium_init failed");
    crypto_sign_seed_keypair(publicKey_.data(), secretKey_.data(), seed.data());
  }

  // The detached signature over the exact bytes, as the console sends it.
  std::string sign(std::string_view text) const {
    std::array<unsigned char, crypto_sign_BYTES> sig{};
    crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(text.data()),
                         text.size(), secretKey_.data());
    return toBase64(sig.data(), sig.size());
  }

 private:
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey_{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey_{};
};

// The committed test key pair, whose public half the test builds compile in.
inline const RulesSigner& testKeySigner() {
  static const RulesSigner signer = [] {
    const std::string path = sourcePath("tests/fixtures/rules-test-key.seed");
    const auto hex = platform::readFile(path);
    if (!hex) throw std::runtime_error(hex.error().text());
    RulesSigner::Seed seed{};
    std::size_t length = 0;
    if (sodium_hex2bin(seed.data(), seed.size(), hex->data(), hex->size(), "\r\n", &length,
                       nullptr) != 0 ||
        length != seed.size()) {
      throw std::runtime_error("test seed in " + path + " is not 64 hexadecimal characters");
    }
    return RulesSigner(seed);
  }();
  return signer;
}

// A key no build trusts.
inline const RulesSigner& otherSigner() {
  static const RulesSigner signer = [] {
    RulesSigner::Seed seed;
    seed.fill(7);
    return RulesSigner(seed);
  }();
  return signer;
}

}  // namespace tarnview::testsupport
