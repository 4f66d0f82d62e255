// A registry value's bytes as the system hands them out, read as REG_SZ or REG_EXPAND_SZ text
// and as a REG_MULTI_SZ list.
#include "base/unicode/utf8.h"
#include "fuzz_expect.h"
#include "platform/windows/registry_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  const std::string_view bytes = fuzz::textOf(data, size);
  // A code unit gives at most 3 bytes of UTF-8 (a pair of them 4).
  const std::size_t mostBytes = 3 * (size / 2);
  const std::string text = platform::registryText(bytes);
  fuzz::expect(base::utf8::valid(text) && text.find('\0') == std::string::npos,
               "the text is UTF-8 without NUL");
  fuzz::expect(text.size() <= mostBytes, "the text is no longer than its code units allow");
  const std::vector<std::string> strings = platform::registryStrings(bytes);
  std::size_t total = 0;
  for (const std::string& string : strings) {
    fuzz::expect(base::utf8::valid(string) && string.find('\0') == std::string::npos,
                 "each string is UTF-8 without NUL");
    total += string.size();
  }
  fuzz::expect(total <= mostBytes && strings.size() <= size / 2,
               "the strings are no more than their code units allow");
  // Up to its first NUL, a list reads as a text does.
  fuzz::expect(strings.empty() ? text.empty() : strings.front() == text,
               "the first string is the text");
  return 0;
}
