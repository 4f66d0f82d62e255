/*
 * Keeps a test's policy as a registry key with a random name below HKEY_LOCAL_MACHINE. The setters
 * pass their write as a callback to Storage::set, which creates the key when first needed and
 * reports errors as test failures. The destructor closes the key and deletes the tree, while has()
 * opens the key afresh and so sees what is really in the registry.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>

#include "platform/windows/registry.h"
#include "testsupport/scratch_policy.h"

namespace tarnview::testsupport {

using platform::RegistryKey;
using platform::RegistryRoot;

struct ScratchPolicy::Storage {
  // Opened on the first value, so that an untouched policy does not exist.
  std::optional<RegistryKey> key;

  void set(const std::string& location, const std::function<base::Status(RegistryKey&)>& write) {
    // A failed creation leaves key empty, so the next setter tries again.
    if (!key) {
      auto created = RegistryKey::create(RegistryRoot::LocalMachine, location);
      if (!created) {
        ADD_FAILURE() << created.error().text();
        return;
      }
      key.emplace(std::move(*created));
    }
    if (base::Status written = write(*key); !written) ADD_FAILURE() << written.error().text();
  }
};

ScratchPolicy::ScratchPolicy() : storage_(std::make_unique<Storage>()) {
  // The random number keeps test processes running side by side from sharing a key.
  std::random_device random;
  location_ = "SOFTWARE\\TarnviewTest-" + std::to_string(random());
}

ScratchPolicy::~ScratchPolicy() {
  // The handle is closed before the tree is deleted. The result is dropped, since a policy without
  // values has no key to delete.
  storage_->key.reset();
  (void)platform::deleteRegistryTree(RegistryRoot::LocalMachine, location_);
}

void ScratchPolicy::setText(const std::string& name, const std::string& value) {
  storage_->set(location_, [&](RegistryKey& key) { return key.setString(name, value); });
}

void ScratchPolicy::setInteger(const std::string& name, std::uint64_t value) {
  storage_->set(location_, [&](RegistryKey& key) {
    // 4294967295 still fits a DWORD; 4294967296 is the first value stored as a QWORD.
    if (value > 0xFFFFFFFFu) return key.setQWord(name, value);
    return key.setDWord(name, static_cast<std::uint32_t>(value));
  });
}

void ScratchPolicy::setTexts(const std::string& name, const std::vector<std::string>& values) {
  storage_->set(location_, [&](RegistryKey& key) { return key.setStrings(name, values); });
}

bool ScratchPolicy::has(const std::string& name) const {
  auto key = RegistryKey::open(RegistryRoot::LocalMachine, location_,
                               platform::RegistryAccess::QueryValues);
  if (!key) return false;
  // One attempt for each kind the setters write, as the caller gives a name but no type.
  return key->readString(name).has_value() || key->readInteger(name).has_value() ||
         key->readStrings(name).has_value();
}

}  // namespace tarnview::testsupport
