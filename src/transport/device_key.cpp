/*
 * Turns a stored or fresh 32-byte seed into an Ed25519 key pair and gives out its text forms.
 * loadOrCreateKey reads the state file, seedOfKeyFile parses it and fromSeed expands the seed;
 * when there is no usable key, generate makes one and its seedHex is written back. Public keys and
 * signatures both leave through toBase64.
 */
#include "transport/device_key.h"

#include <sodium.h>

#include "base/unicode/unicode.h"
#include "platform/files/open_file.h"
#include "platform/state_protection/state_files.h"

namespace tarnview::transport {
namespace {

constexpr std::size_t kSeedBytes = crypto_sign_SEEDBYTES;
// The header spells these sizes as plain 32 and 64, so this ties its arrays to what libsodium
// reads and writes.
static_assert(kSeedBytes == 32 && crypto_sign_SECRETKEYBYTES == 64);

bool sodiumReady() {
  // sodium_init returns 1 when already initialised, which counts as ready. The outcome, failure
  // included, is kept for the life of the process.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::string toBase64(std::string_view bytes) {
  // The encoded length counts a terminating NUL: 32 bytes need 45 characters here, 44 after the
  // resize.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytesOf(bytes), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

DeviceKey DeviceKey::fromSeed(const Seed& seed) {
  DeviceKey key;
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> publicKey{};
  // libsodium requires the public key output, but priv_ already receives seed and public key
  // together, so the separate copy is dropped.
  crypto_sign_seed_keypair(publicKey.data(), key.priv_.data(), seed.data());
  return key;
}

base::Result<DeviceKey> DeviceKey::generate() {
  if (!sodiumReady()) return base::fail("random source: libsodium could not be initialised");
  Seed seed{};
  randombytes_buf(seed.data(), seed.size());
  DeviceKey key = fromSeed(seed);
  // A plain memset of a dying local may be optimised away; sodium_memzero is not.
  sodium_memzero(seed.data(), seed.size());
  return key;
}

std::optional<DeviceKey::Seed> DeviceKey::seedOfKeyFile(std::string_view text) {
  const std::string_view hex = base::unicode::trimSpace(text);
  Seed seed{};
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, sodium_hex2bin reports success even when it stops early. A bad character
  // at index 10 gives length 5 and end at 10, so both are checked too.
  if (hex.size() != 2 * kSeedBytes ||
      sodium_hex2bin(seed.data(), seed.size(), hex.data(), hex.size(), nullptr, &length, &end) !=
          0 ||
      length != kSeedBytes || end != hex.data() + hex.size()) {
    return std::nullopt;
  }
  return seed;
}

std::string DeviceKey::seedHex() const {
  std::string hex(2 * kSeedBytes + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), priv_.data(), kSeedBytes);
  hex.pop_back();
  return hex;
}

std::string DeviceKey::publicKeyBase64() const {
  return toBase64(std::string_view(reinterpret_cast<const char*>(priv_.data()) + kSeedBytes,
                                   priv_.size() - kSeedBytes));
}

std::string DeviceKey::signBase64(std::string_view message) const {
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  // No length is requested because a detached Ed25519 signature has a fixed size.
  crypto_sign_detached(signature.data(), nullptr, bytesOf(message), message.size(), priv_.data());
  return toBase64(
      std::string_view(reinterpret_cast<const char*>(signature.data()), signature.size()));
}

base::Result<DeviceKey> loadOrCreateKey(const std::string& keyPath) {
  base::Result<std::string> text = platform::readStateFile(keyPath);
  if (text) {
    if (std::optional<DeviceKey::Seed> seed = DeviceKey::seedOfKeyFile(*text)) {
      return DeviceKey::fromSeed(*seed);
    }
  } else if (text.error().find<platform::FileMissing>() == nullptr) {
    return base::fail(base::Error::wrap("device key", text.error()));
  }
  base::Result<DeviceKey> key = DeviceKey::generate();
  if (!key) return key;
  // The key is returned only once its seed is stored, so a caller never enrols with one that the
  // next start could not load.
  if (base::Status written = platform::writeStateFileAtomic(keyPath, key->seedHex(), 0600);
      !written) {
    return base::fail(written.error());
  }
  return key;
}

}  // namespace tarnview::transport
