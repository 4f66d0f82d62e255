#include "base/json/json_value.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace tarnview::base::json {
namespace {

// Whether a number literal that does not fit a double is too small for it rather than too
// large: the decimal exponent of its first significant digit is negative.
bool tooSmall(std::string_view literal) {
  const std::size_t e = literal.find_first_of("eE");
  long long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = literal.substr(e + 1);
    const bool negative = digits.starts_with('-');
    // from_chars accepts no leading plus. The minus goes too, and is applied once after parsing.
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    // The exponent itself overflows long long, so its sign alone decides.
    if (ec != std::errc()) return negative;
    if (negative) exponent = -exponent;
  }
  std::string_view mantissa = literal.substr(0, e);
  if (mantissa.starts_with('-')) mantissa.remove_prefix(1);
  // Without a dot, the integer part ends where the mantissa ends.
  const std::size_t dot = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return true;
  // The power of ten of the first nonzero digit: 123.4 gives 3 - 0 - 1 = 2, and 0.00123 gives -(4
  // - 1) = -3.
  const long long lead =
      first < dot ? static_cast<long long>(dot - first) - 1 : -static_cast<long long>(first - dot);
  return lead + exponent < 0;
}

}  // namespace

std::optional<double> Number::toDouble() const {
  double value = 0;
  const char* end = literal.data() + literal.size();
  const auto [ptr, ec] = std::from_chars(literal.data(), end, value);
  if (ptr != end) return std::nullopt;
  // from_chars reports too large and too small with the same code. 1e-400 becomes 0 and -1e-400
  // becomes -0.0, while 1e400 falls through to nullopt.
  if (ec == std::errc::result_out_of_range && tooSmall(literal)) {
    return literal.starts_with('-') ? -0.0 : 0.0;
  }
  if (ec != std::errc()) return std::nullopt;
  return value;
}

const Value* Value::find(std::string_view key) const {
  const Object* members = object();
  if (members == nullptr) return nullptr;
  const auto found = std::find_if(members->rbegin(), members->rend(),
                                  [&](const Member& m) { return m.key == key; });
  return found == members->rend() ? nullptr : &found->value;
}

bool Value::erase(std::string_view key) {
  Object* members = object();
  if (members == nullptr) return false;
  // Removing only the last repeat would let find turn up an earlier one.
  return std::erase_if(*members, [&](const Member& m) { return m.key == key; }) > 0;
}

// Compares kind, then content in depth. Member order counts, and the numbers 1 and 1.0 differ.
bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

std::string_view kindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::Null:
      return "null";
    case Value::Kind::Boolean:
      return "boolean";
    case Value::Kind::Number:
      return "number";
    case Value::Kind::String:
      return "string";
    case Value::Kind::Array:
      return "array";
    case Value::Kind::Object:
      return "object";
  }
  // Reached only by a value outside the enumerators; with no default label, compilers can warn
  // about a Kind left out above.
  return "unknown";
}

}  // namespace tarnview::base::json
