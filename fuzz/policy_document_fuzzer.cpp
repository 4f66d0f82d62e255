// Linux's policy.json: decoded as the agent reads it, and with its enrollment token removed as
// the hand-off writes it back.
#include "config/policy.h"
#include "config/policy_document.h"
#include "fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  const std::string_view text = fuzz::textOf(data, size);
  if (auto values = config::parsePolicyDocument(text)) {
    (void)config::policyFromValues(**values);
  }
  if (std::optional<std::string> rest = config::withoutPolicyToken(text)) {
    auto values = config::parsePolicyDocument(*rest);
    fuzz::expect(values.has_value(), "the policy without its token still decodes");
    fuzz::expect(!(*values)->text("EnrollmentToken"), "the token is gone from the policy");
  }
  return 0;
}
