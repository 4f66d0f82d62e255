#include "base/text/quote.h"

#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

TEST(Quote, EscapesLikeAGoStringLiteral) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\Program Files\x)", R"("C:\\Program Files\\x")"},
      {"a\nb\tc\rd", R"("a\nb\tc\rd")"},
      {"\a\b\f\v", R"("\a\b\f\v")"},
      {std::string("nul\0.", 5), R"("nul\x00.")"},
      {"\x1b[0m\x7f", R"("\x1b[0m\x7f")"},
      {"caf\u00E9 \u65E5\u672C", "\"caf\u00E9 \u65E5\u672C\""},
      {"\U0001F600", "\"\U0001F600\""},
      // Runes that are valid but not printable: C1 control, soft hyphen, separators,
      // no-break space, byte-order mark, a plane-14 tag.
      {"\u0085\u00AD\u2028\u2029", R"("\u0085\u00ad\u2028\u2029")"},
      {"\u00A0\uFEFF", R"("\u00a0\ufeff")"},
      {"\U000E0001", R"("\U000e0001")"},
      // A literal U+FFFD is printable and kept; invalid bytes are shown one by one.
      {"\uFFFD", "\"\uFFFD\""},
      {"a\xFFz", R"("a\xffz")"},
      {"\xC3(", R"("\xc3(")"},
      {"\xED\xA0\x80", R"("\xed\xa0\x80")"},
  };
  for (const Case& c : cases) EXPECT_EQ(quote(c.in), c.out) << c.in;
}

TEST(Quote, ValueTexts) {
  EXPECT_EQ(valueText(true), "true");
  EXPECT_EQ(valueText(false), "false");
  EXPECT_EQ(valueText(Error::wrap("load rules", Error("file missing"))),
            "load rules: file missing");
}

}  // namespace
}  // namespace tarnview::base
