/*
 * Translates an identity to and from its JSON text, and decides on loading whether a stored one
 * belongs to the client that asks. The member names stand twice, in bindIdentity for reading and
 * in encodeIdentity for writing, and have to stay the same in both.
 */
#include "transport/identity.h"

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "platform/state_protection/state_files.h"

namespace tarnview::transport {
namespace {

void bindIdentity(base::json::Fields& f, Identity& identity) {
  f.field("device_id", identity.DeviceID);
  f.field("server_url", identity.ServerURL);
  f.field("enrolled_at", identity.EnrolledAt);
  f.field("public_key", identity.PublicKey);
}

}  // namespace

base::Result<std::string> encodeIdentity(const Identity& identity) {
  base::json::Writer writer(base::json::Style::Indented);
  writer.beginObject();
  writer.key("device_id").string(identity.DeviceID);
  writer.key("server_url").string(identity.ServerURL);
  writer.key("enrolled_at").string(identity.EnrolledAt);
  writer.key("public_key").string(identity.PublicKey);
  writer.endObject();
  return writer.finish();
}

base::Result<Identity> decodeIdentity(std::string_view text) {
  return base::json::decode<Identity>(text, bindIdentity);
}

std::optional<Identity> loadIdentity(const std::string& path, std::string_view serverURL,
                                     std::string_view publicKey) {
  base::Result<std::string> text = platform::readStateFile(path);
  if (!text) return std::nullopt;
  base::Result<Identity> identity = decodeIdentity(*text);
  if (!identity || identity->DeviceID.empty() || identity->ServerURL != serverURL ||
      identity->PublicKey != publicKey) {
    return std::nullopt;
  }
  return *identity;
}

}  // namespace tarnview::transport
