#include "base/json/json_parser.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <vector>

#include "base/text/hex_digit.h"
#include "base/unicode/utf8.h"

namespace tarnview::base::json {
namespace {

using nlohmann::json;

// Builds a Value from the parser's events. Containers are filled in place: a pointer to an
// open container stays valid because nothing is added to its parent until it is closed.
class ValueBuilder {
 public:
  bool null() { return add(Value()); }
  bool boolean(bool b) { return add(Value(b)); }
  bool number_integer(json::number_integer_t n) { return add(Value(Number{decimal(n)})); }
  bool number_unsigned(json::number_unsigned_t n) { return add(Value(Number{decimal(n)})); }
  bool number_float(json::number_float_t, const std::string& literal) {
    return add(Value(Number{literal}));
  }
  bool string(std::string& s) { return add(Value(std::move(s))); }
  // The text format has no binary values.
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(Value(Value::Object{})); }
  bool key(std::string& k) {
    key_ = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Value(Value::Array{})); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    error_ = withoutContent(withoutExceptionId(e.what()));
    // Only syntax errors name their place themselves.
    if (!error_.starts_with("parse error")) error_ += " at byte " + std::to_string(position);
    return false;
  }

  Value& root() { return root_; }
  const std::string& error() const { return error_; }

 private:
  template <class Integer>
  static std::string decimal(Integer n) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
  }

  // nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
  static std::string withoutExceptionId(std::string_view message) {
    if (message.starts_with('[')) {
      const std::size_t end = message.find("] ");
      if (end != std::string_view::npos) message.remove_prefix(end + 2);
    }
    return std::string(message);
  }

  // The parser quotes the text it last read, which can be a secret of a configuration file:
  // the position and the kind of error are all that is kept.
  static std::string withoutContent(std::string message) {
    for (std::string_view quoting : {"; last read: '", " parsing '"}) {
      const std::size_t at = message.find(quoting);
      if (at != std::string::npos) message.resize(at);
    }
    return message;
  }

  Value* add(Value value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Value& parent = *open_.back();
    if (Value::Array* items = parent.array()) return &items->emplace_back(std::move(value));
    return &parent.object()->emplace_back(Member{std::move(key_), std::move(value)}).value;
  }

  bool open(Value container) {
    if (open_.size() >= kMaxDepth) {
      error_ = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
      return false;
    }
    open_.push_back(add(std::move(container)));
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  Value root_;
  std::vector<Value*> open_;
  std::string key_;
  std::string error_;
};

// The UTF-16 unit of a \uXXXX escape starting at text[at], or -1.
long escapedUnit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hexDigitValue(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

// The parser refuses escapes of unpaired UTF-16 surrogates; they stand for U+FFFD instead, as
// invalid UTF-8 does. The replacement has the same length, so positions stay put.
void replaceUnpairedSurrogates(std::string& text) {
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      inString = !inString;
    } else if (inString && text[i] == '\\') {
      const long unit = escapedUnit(text, i);
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        const long next = escapedUnit(text, i + 6);
        if (next >= 0xDC00 && next <= 0xDFFF) {
          i += 6;  // a valid pair; skip the high half here, the low half below
        } else {
          text.replace(i, 6, "\\uFFFD");
        }
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        text.replace(i, 6, "\\uFFFD");
      }
      ++i;  // the escaped character, so that \" does not end the string
    }
  }
}

}  // namespace

Result<Value> parse(std::string_view text) {
  // A byte order mark is not white space; the parser would skip it silently.
  if (text.starts_with("\xEF\xBB\xBF")) {
    return fail("invalid character U+FEFF looking for beginning of value");
  }
  std::string clean = utf8::sanitize(text);
  replaceUnpairedSurrogates(clean);
  ValueBuilder builder;
  try {
    if (!json::sax_parse(clean, &builder)) return fail(builder.error());
  } catch (const std::exception& e) {
    return fail(std::string("json: ") + e.what());
  }
  return std::move(builder.root());
}

}  // namespace tarnview::base::json
