#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tarnview::transport {

// The enrolled device, stored as device.json with its members in this order.
struct Identity {
  std::string DeviceID;    // "device_id"
  std::string ServerURL;   // "server_url": the client's server URL at enrollment
  std::string EnrolledAt;  // "enrolled_at": a UTC instant in the time text form
  std::string PublicKey;   // "public_key": padded standard Base64 of the public key
};

// device.json: indented by two spaces, no line end after the closing brace.
base::Result<std::string> encodeIdentity(const Identity& identity);

// The identity in device.json's text, whatever its members hold.
base::Result<Identity> decodeIdentity(std::string_view text);

// The identity stored in the file, when it is readable, decodes, has a device id and belongs
// to this server URL and public key (both compared byte for byte); nullopt otherwise.
std::optional<Identity> loadIdentity(const std::string& path, std::string_view serverURL,
                                     std::string_view publicKey);

}  // namespace tarnview::transport
