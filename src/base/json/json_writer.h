#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/json_value.h"

// Writing JSON documents. Keys come in the order the caller writes them: records in their
// declared field order; for maps, iterate a std::map<std::string, ...>, whose order is the
// byte order that sorted keys need.
namespace tarnview::base::json {

enum class Style {
  Compact,   // {"a":1,"b":[1,2]}
  Indented,  // two spaces per level, "key": value, empty containers as [] and {}
};

// A streaming writer of one value. Strings are escaped as HTML-safe JSON: quote, backslash,
// "<", ">", "&" and the runes that mislead a reader (unicode::misleadsAReader: controls, line
// separators, reordering marks); invalid UTF-8 becomes \ufffd.
// Misuse (a value without a key inside an object, unbalanced ends) and unwritable values
// (NaN, infinities, invalid raw text) are reported by finish().
class Writer {
 public:
  explicit Writer(Style style = Style::Compact) : style_(style) {}

  Writer& beginObject();
  Writer& endObject();
  Writer& beginArray();
  Writer& endArray();
  Writer& key(std::string_view name);
  Writer& string(std::string_view text);
  Writer& integer(std::int64_t number);
  // The shortest text that reads back as the same double; exponent form below 1e-6 and from
  // 1e21 on (1e-7, 1e+21), plain decimals in between (10, 0.000001).
  Writer& number(double number);
  Writer& boolean(bool value);
  Writer& null();
  // An already encoded value, checked and laid out in this writer's style.
  Writer& raw(std::string_view encoded);

  // The document, or what went wrong while writing it.
  Result<std::string> finish();

 private:
  friend void writeAsRead(Writer& writer, const Value& value);
  friend void writeSorted(Writer& writer, const Value& value);

  void token(std::string_view text);
  void open(char bracket, bool object);
  void close(char bracket, bool object);
  void beforeValue();
  void newLine();
  void misuse(std::string text);

  struct Level {
    bool object;
    bool empty = true;
  };
  Style style_;
  std::string out_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
  std::optional<Error> error_;
};

// Writes a value as it was read: members in document order with repeats, numbers as written.
void writeAsRead(Writer& writer, const Value& value);
// Writes a value as a map of anything is written: members sorted by the bytes of their keys,
// the later of repeated members only, numbers as doubles.
void writeSorted(Writer& writer, const Value& value);

// The compact text of a value as read.
std::string encodeAsRead(const Value& value);
// The text of a value written with writeSorted.
Result<std::string> encodeSorted(const Value& value, Style style);

}  // namespace tarnview::base::json
