#include "base/text/decimal.h"

#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

TEST(ParseDecimal, AcceptsASignAndDigitsOnly) {
  const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
      {"1044", 1044},
      {"0", 0},
      {"007", 7},
      {"+80", 80},
      {"-12", -12},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"12a", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parseDecimal(text), value) << text;
}

}  // namespace
}  // namespace tarnview::base
