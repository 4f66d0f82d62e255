#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"

// The Windows registry; implemented for Windows only, so only Windows code may use it.
namespace tarnview::platform {

enum class RegistryRoot { LocalMachine, Users };

enum class RegistryAccess {
  QueryValues,  // read values only
  SetValues,    // set and delete values only
  ListSubkeys,  // list the names of subkeys only
  QueryValuesAndListSubkeys,
};

// The payload of the error of a read refused for its size: the value's size in bytes as stored.
struct RegistryValueTooLarge {
  std::size_t bytes = 0;
};

// An open registry key of the 64-bit view, closed when the object goes away.
class RegistryKey {
 public:
  static base::Result<RegistryKey> open(RegistryRoot root, const std::string& subkey,
                                        RegistryAccess access);
  // Opens the key with full access, creating it and any missing parents.
  static base::Result<RegistryKey> create(RegistryRoot root, const std::string& subkey);

  RegistryKey(RegistryKey&& other) noexcept;
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey();

  // A REG_SZ or REG_EXPAND_SZ value as stored, environment references left unexpanded; the
  // text ends at the first NUL. A value of more than maxBytes as stored is refused without any
  // of it being read, with an error that carries a RegistryValueTooLarge.
  base::Result<std::string> readString(const std::string& name,
                                       std::size_t maxBytes = SIZE_MAX) const;
  // A REG_DWORD (exactly 4 bytes) or REG_QWORD (exactly 8 bytes) value.
  base::Result<std::uint64_t> readInteger(const std::string& name) const;
  // A REG_MULTI_SZ value: its strings in order; an empty value gives none.
  base::Result<std::vector<std::string>> readStrings(const std::string& name) const;
  // The names of the direct subkeys in the registry's order, the listing stopping after the
  // first `limit`; when listing fails part-way, the names read until then.
  std::vector<std::string> subkeyNames(std::size_t limit = SIZE_MAX) const;
  // How many direct subkeys the key has, without listing them.
  base::Result<std::size_t> subkeyCount() const;
  // The key as error texts name it: "HKLM\SOFTWARE\..." or "HKU\..." and the rest.
  const std::string& path() const;

  base::Status setString(const std::string& name, const std::string& value);
  base::Status setExpandString(const std::string& name, const std::string& value);
  base::Status setDWord(const std::string& name, std::uint32_t value);
  base::Status setQWord(const std::string& name, std::uint64_t value);
  base::Status setStrings(const std::string& name, const std::vector<std::string>& values);
  base::Status setBinary(const std::string& name, const std::string& bytes);
  base::Status deleteValue(const std::string& name);

 private:
  using NativeHandle = void*;  // HKEY
  RegistryKey(std::string path, NativeHandle handle) : path_(std::move(path)), handle_(handle) {}

  std::string path_;  // for error texts: "HKLM\SOFTWARE\..."
  NativeHandle handle_ = nullptr;
};

// Deletes the key with all its subkeys and values.
base::Status deleteRegistryTree(RegistryRoot root, const std::string& subkey);

}  // namespace tarnview::platform
