#include "base/text/glob_match.h"

#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

constexpr GlobMatch M = GlobMatch::Matched;
constexpr GlobMatch N = GlobMatch::NotMatched;
constexpr GlobMatch Bad = GlobMatch::Malformed;

struct Case {
  const char* pattern;
  const char* name;
  GlobMatch want;
};

TEST(GlobMatch, FollowsShellPatternRules) {
  const Case cases[] = {
      {"abc", "abc", M},
      {"*", "abc", M},
      {"*", ".hidden", M},
      {"*c", "abc", M},
      {"a*", "a", M},
      {"a*", "abc", M},
      {"a*", "ab/c", N},
      {"a*/b", "abc/b", M},
      {"a*b*c*d*e*/f", "axbxcxdxe/f", M},
      {"a*b*c*d*e*/f", "axbxcxdxexxx/f", M},
      {"a*b*c*d*e*/f", "axbxcxdxe/xxx/f", N},
      {"a*b?c*x", "abxbbxdbxebxczzx", M},
      {"a*b?c*x", "abxbbxdbxebxczzy", N},
      {"ab[c]", "abc", M},
      {"ab[b-d]", "abc", M},
      {"ab[e-g]", "abc", N},
      {"ab[^c]", "abc", N},
      {"ab[^b-d]", "abc", N},
      {"ab[^e-g]", "abc", M},
      {"a?b",
       "a\xe2\x98\xba"
       "b",
       M},  // one rune, three bytes
      {"a???b",
       "a\xe2\x98\xba"
       "b",
       N},
      {"a[^a]b",
       "a\xe2\x98\xba"
       "b",
       M},
      {"[a-\xce\xb6]*", "\xce\xb1", M},  // [a-ζ] takes α
      {"*[a-\xce\xb6]", "A", N},
      {"a?b", "a/b", N},
      {"a*b", "a/b", N},
      {"Models*", "models-x", N},  // letter case counts
      {"*x", "xxx", M},
      {"a\\*", "a\\bc", M},  // the backslash is an ordinary character
      {"*.gguf", "model.gguf.part", N},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchGlob(c.pattern, c.name, '/'), c.want) << c.pattern << " ~ " << c.name;
  }
}

TEST(GlobMatch, MalformedBracketsAreReportedWhateverTheName) {
  const Case cases[] = {
      {"[", "a", Bad},      {"[^", "a", Bad},    {"[^bc", "a", Bad},  {"a[", "a", Bad},
      {"a[", "ab", Bad},    {"a[", "x", Bad},    {"a/b[", "x", Bad},  {"[]a]", "]", Bad},
      {"[-]", "-", Bad},    {"[x-]", "x", Bad},  {"[-x]", "x", Bad},  {"[a-b-c]", "a", Bad},
      {"[\xff]", "a", Bad}, {"x*[", "xyz", Bad}, {"*x[", "abc", Bad},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchGlob(c.pattern, c.name, '/'), c.want) << c.pattern << " ~ " << c.name;
  }
}

TEST(GlobMatch, WildcardsStopAtTheGivenSeparator) {
  EXPECT_EQ(matchGlob("a*", "ab\\c", '\\'), N);
  EXPECT_EQ(matchGlob("a?c", "a\\c", '\\'), N);
  EXPECT_EQ(matchGlob("a*", "ab/c", '\\'), M);
}

TEST(GlobMatch, WildcardDetection) {
  EXPECT_TRUE(hasGlobWildcard("C:\\Users\\*"));
  EXPECT_TRUE(hasGlobWildcard("a?"));
  EXPECT_TRUE(hasGlobWildcard("[ab]"));
  EXPECT_FALSE(hasGlobWildcard("C:\\Program Files\\Ollama"));
}

}  // namespace
}  // namespace tarnview::base
