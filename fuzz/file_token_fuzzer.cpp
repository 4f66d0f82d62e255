// The enrollment token in a downloaded setup's file name.
#include "base/unicode/unicode.h"
#include "base/unicode/utf8.h"
#include "config/file_token.h"
#include "fuzz_expect.h"

namespace {

// Letters match without regard to case as Unicode folds it, so the long s and the Kelvin sign
// count as token characters too.
bool isTokenCharacter(char32_t rune) {
  const char32_t c = tarnview::base::unicode::foldCase(rune);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  const std::string_view path = fuzz::textOf(data, size);
  const std::string token = config::TokenFromFilename(path);
  if (token.empty()) return 0;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < token.size(); ++characters) {
    const base::utf8::Rune rune = base::utf8::decode(token, at);
    fuzz::expect(isTokenCharacter(rune.value), "a token holds only token characters");
    at += rune.width;
  }
  fuzz::expect(characters == 32, "a token has 32 characters");
  fuzz::expect(path.find(token) != std::string_view::npos, "the token is as written in the name");
  return 0;
}
