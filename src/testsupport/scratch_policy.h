#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarnview::testsupport {

// A machine policy of the test's own, in the platform's form and gone afterwards: a registry
// key below HKEY_LOCAL_MACHINE on Windows, a JSON file in a temporary directory on Linux.
// Nothing exists at location() until a value is set. Built into the test binary only.
class ScratchPolicy {
 public:
  ScratchPolicy();
  ScratchPolicy(const ScratchPolicy&) = delete;
  ScratchPolicy& operator=(const ScratchPolicy&) = delete;
  ~ScratchPolicy();

  const std::string& location() const { return location_; }

  void setText(const std::string& name, const std::string& value);
  void setInteger(const std::string& name, std::uint64_t value);
  void setTexts(const std::string& name, const std::vector<std::string>& values);
  // Whether the policy holds the value; false when the policy itself is gone.
  bool has(const std::string& name) const;

 private:
  struct Storage;
  std::unique_ptr<Storage> storage_;
  std::string location_;
};

}  // namespace tarnview::testsupport
