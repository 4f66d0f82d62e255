/*
 * Reads the configuration from a registry key under HKEY_LOCAL_MACHINE and can delete the
 * enrollment token stored there. readPolicy opens the key for querying and passes it to
 * policyFromValues through an adapter that turns typed reads into optionals. clearPolicyToken
 * opens the key on its own, with the right to set values.
 */
#include "config/policy.h"
#include "platform/windows/registry.h"

namespace tarnview::config {
namespace {

class RegistryValues : public PolicyValues {
 public:
  explicit RegistryValues(const platform::RegistryKey& key) : key_(key) {}

  std::optional<std::string> text(const std::string& name) const override {
    return valueOf(key_.readString(name));
  }
  std::optional<std::uint64_t> integer(const std::string& name) const override {
    return valueOf(key_.readInteger(name));
  }
  std::optional<std::vector<std::string>> texts(const std::string& name) const override {
    return valueOf(key_.readStrings(name));
  }

 private:
  template <class T>
  static std::optional<T> valueOf(base::Result<T> read) {
    // The cause of a failed read is dropped here: to policyFromValues, a value of the wrong type
    // looks the same as a missing one.
    if (!read) return std::nullopt;
    return std::move(*read);
  }

  // Borrowed, so the key must outlive the adapter; in readPolicy it lasts until policyFromValues
  // has returned.
  const platform::RegistryKey& key_;
};

}  // namespace

std::string defaultPolicyLocation() { return "SOFTWARE\\Brindlework\\Tarnview"; }

std::string_view policySourceName() { return "registry"; }

std::string_view policyPlaceName() { return "MDM profile"; }

base::Result<Config> readPolicy(const std::string& location) {
  auto key = platform::RegistryKey::open(platform::RegistryRoot::LocalMachine, location,
                                         platform::RegistryAccess::QueryValues);
  if (!key) return base::fail(key.error());
  return policyFromValues(RegistryValues(*key));
}

void clearPolicyToken(const std::string& location) {
  auto key = platform::RegistryKey::open(platform::RegistryRoot::LocalMachine, location,
                                         platform::RegistryAccess::SetValues);
  if (!key) return;
  (void)key->deleteValue("EnrollmentToken");
}

}  // namespace tarnview::config
