#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tarnview::transport {

// The device's long-lived Ed25519 key pair. Its seed, as 64 lower-case hexadecimal characters
// without a line end, is the whole content of device.key.
class DeviceKey {
 public:
  using Seed = std::array<std::uint8_t, 32>;

  static DeviceKey fromSeed(const Seed& seed);
  // A new seed from the system's cryptographic random source.
  static base::Result<DeviceKey> generate();

  // The seed of a device.key file: 64 hexadecimal characters in either case, white space
  // around them allowed; nullopt for anything else.
  static std::optional<Seed> seedOfKeyFile(std::string_view text);

  std::string seedHex() const;
  // The 32-byte public key in padded standard Base64 (44 characters).
  std::string publicKeyBase64() const;
  // The 64-byte signature over message in padded standard Base64 (88 characters).
  std::string signBase64(std::string_view message) const;

 private:
  DeviceKey() = default;
  std::array<std::uint8_t, 64> priv_{};  // the seed followed by the public key
};

// The key stored at keyPath. Only a missing file, or one whose content is no key, is replaced,
// without a message, by a new key: written whole with mode 0600 under a temporary name, then
// renamed. Any other failure to read the file is returned, for the key is the device's
// enrolment and cannot be made again.
base::Result<DeviceKey> loadOrCreateKey(const std::string& keyPath);

// Padded standard Base64 of the bytes.
std::string toBase64(std::string_view bytes);

}  // namespace tarnview::transport
