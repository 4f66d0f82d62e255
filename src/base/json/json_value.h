#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnview::base::json {

// A number as it was written, so that integers keep every digit until a reader picks the
// type it needs.
struct Number {
  std::string literal;

  // The nearest double; nullopt when the literal is out of the double range.
  std::optional<double> toDouble() const;
  bool operator==(const Number&) const = default;
};

struct Member;

// A JSON value as read from a document. Object members keep their document order, and a
// repeated member is kept twice: readers take the later one.
class Value {
 public:
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  using Array = std::vector<Value>;
  using Object = std::vector<Member>;

  Value() = default;
  explicit Value(bool boolean);
  explicit Value(Number number);
  explicit Value(std::string string);
  explicit Value(Array array);
  explicit Value(Object object);

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool isNull() const { return kind() == Kind::Null; }

  // The content when the value is of that kind, else nullptr.
  const bool* boolean() const { return std::get_if<bool>(&data_); }
  const Number* number() const { return std::get_if<Number>(&data_); }
  const std::string* string() const { return std::get_if<std::string>(&data_); }
  const Array* array() const { return std::get_if<Array>(&data_); }
  const Object* object() const { return std::get_if<Object>(&data_); }
  Array* array() { return std::get_if<Array>(&data_); }
  Object* object() { return std::get_if<Object>(&data_); }

  // The value of the last member named exactly key, or nullptr (also when not an object).
  const Value* find(std::string_view key) const;
  // Removes every member named exactly key; whether there was one.
  bool erase(std::string_view key);

  friend bool operator==(const Value& a, const Value& b);

 private:
  // Alternatives in the order of Kind.
  std::variant<std::monostate, bool, Number, std::string, Array, Object> data_;
};

struct Member {
  std::string key;
  Value value;
  bool operator==(const Member&) const = default;
};

// Defined once Member is complete: clang instantiates the whole variant, the vector of members
// included, in each of these constructors.
inline Value::Value(bool boolean) : data_(boolean) {}
inline Value::Value(Number number) : data_(std::move(number)) {}
inline Value::Value(std::string string) : data_(std::move(string)) {}
inline Value::Value(Array array) : data_(std::move(array)) {}
inline Value::Value(Object object) : data_(std::move(object)) {}

// "null", "boolean", "number", "string", "array" or "object".
std::string_view kindName(Value::Kind kind);

}  // namespace tarnview::base::json
