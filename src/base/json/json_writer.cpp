/*
 * Builds JSON text in one string while a stack of open containers tells where commas, line breaks
 * and keys belong. Values pass through beforeValue(), which settles the separator before the
 * value's own text is appended; a key sets a flag that the next value uses up. The first misuse is
 * remembered while later calls go on, and finish() returns it instead of the text. The functions
 * at the end walk a parsed Value recursively and drive the same writer, either keeping order and
 * number spelling or sorting members and writing numbers as doubles.
 */
#include "base/json/json_writer.h"

#include <charconv>
#include <cmath>
#include <map>

#include "base/json/json_parser.h"
#include "base/unicode/unicode.h"
#include "base/unicode/utf8.h"

namespace tarnview::base::json {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendUnicodeEscape(std::string& out, char32_t rune) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(rune >> shift) & 0xF];
}

// Controls, separators and reordering marks are escaped: the text reads the same to any parser
// and shows as it is to a person who reads the document.
void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const utf8::Rune r = utf8::decode(text, i);
      // Width 1 tells an undecodable byte from a U+FFFD spelled out in the text, which takes three
      // bytes in UTF-8.
      if (r.value == utf8::kReplacement && r.width == 1) {
        out += "\\ufffd";
      } else if (unicode::misleadsAReader(r.value)) {
        appendUnicodeEscape(out, r.value);
      } else {
        out.append(text.substr(i, r.width));
      }
      i += r.width;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&') {
      appendUnicodeEscape(out, c);
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  out += '"';
}

// As Go's encoding/json writes a float64, like JavaScript's number to string conversion.
std::string formatDouble(double number) {
  const double magnitude = std::fabs(number);
  // Zero is kept out of the exponent form, which would print it as 0e+00.
  const bool exponent = magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21);
  char digits[64];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, number,
                    exponent ? std::chars_format::scientific : std::chars_format::fixed)
          .ptr;
  std::string text(digits, end);
  // 1e-07 becomes 1e-7; positive exponents keep their two digits (1e+21).
  const std::size_t n = text.size();
  // "1.5e-07" has n = 7, and erasing index 5 gives "1.5e-7". In "5e-324" the fourth character from
  // the end is "-", so it stays.
  if (exponent && n >= 4 && text[n - 4] == 'e' && text[n - 3] == '-' && text[n - 2] == '0') {
    text.erase(n - 2, 1);
  }
  return text;
}

}  // namespace

Writer& Writer::beginObject() {
  open('{', true);
  return *this;
}

Writer& Writer::endObject() {
  close('}', true);
  return *this;
}

Writer& Writer::beginArray() {
  open('[', false);
  return *this;
}

Writer& Writer::endArray() {
  close(']', false);
  return *this;
}

Writer& Writer::key(std::string_view name) {
  if (levels_.empty() || !levels_.back().object || afterKey_) {
    misuse("key \"" + std::string(name) + "\" outside an object or after another key");
    return *this;
  }
  if (!levels_.back().empty) out_ += ',';
  levels_.back().empty = false;
  newLine();
  appendQuoted(out_, name);
  out_ += style_ == Style::Indented ? ": " : ":";
  // The comma and line break are already written for the key, so beforeValue() must add none for
  // its value.
  afterKey_ = true;
  return *this;
}

Writer& Writer::string(std::string_view text) {
  beforeValue();
  appendQuoted(out_, text);
  return *this;
}

Writer& Writer::integer(std::int64_t number) {
  // The longest number, -9223372036854775808, takes 20 characters, so the conversion cannot run
  // out of room.
  char digits[24];
  token(std::string_view(digits, std::to_chars(digits, digits + sizeof digits, number).ptr));
  return *this;
}

Writer& Writer::number(double number) {
  if (std::isfinite(number)) {
    token(formatDouble(number));
  } else {
    misuse(std::string("unsupported number ") + (std::isnan(number) ? "NaN" : "infinity"));
  }
  return *this;
}

Writer& Writer::boolean(bool value) {
  token(value ? "true" : "false");
  return *this;
}

Writer& Writer::null() {
  token("null");
  return *this;
}

Writer& Writer::raw(std::string_view encoded) {
  // Parsing checks the text and lets it be laid out again: spacing goes and strings are escaped
  // anew, while 1.50 stays 1.50.
  Result<Value> value = parse(encoded);
  if (value) {
    writeAsRead(*this, *value);
  } else {
    misuse("invalid raw value: " + value.error().text());
  }
  return *this;
}

Result<std::string> Writer::finish() {
  // The recorded misuse comes before the other checks, since it may be what left a container open,
  // as with "[" ended by "}".
  if (error_) return std::unexpected(*error_);
  if (!levels_.empty()) return fail("json document ends inside an object or array");
  if (out_.empty()) return fail("json document holds no value");
  return out_;
}

void Writer::token(std::string_view text) {
  beforeValue();
  out_ += text;
}

void Writer::open(char bracket, bool object) {
  // This must run before the push: it looks at the enclosing level, and the indent follows from
  // the number of open levels.
  beforeValue();
  out_ += bracket;
  levels_.push_back({object});
}

void Writer::close(char bracket, bool object) {
  // A pending key also blocks the end, so an object cannot close after "a": without a value.
  if (levels_.empty() || levels_.back().object != object || afterKey_) {
    misuse(std::string("unbalanced '") + bracket + "'");
    return;
  }
  const bool empty = levels_.back().empty;
  // Popping before newLine() puts the bracket at the indent of the enclosing level; an empty
  // container stays on one line.
  levels_.pop_back();
  if (!empty) newLine();
  out_ += bracket;
}

void Writer::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) {
    if (!out_.empty()) misuse("a second value after the document");
    return;
  }
  Level& level = levels_.back();
  if (level.object) {
    misuse("a value without a key inside an object");
    return;
  }
  // Only array elements get here: a value after a key, at the top level or misplaced in an object
  // has returned above.
  if (!level.empty) out_ += ',';
  level.empty = false;
  newLine();
}

void Writer::newLine() {
  if (style_ != Style::Indented) return;
  out_ += '\n';
  out_.append(2 * levels_.size(), ' ');
}

void Writer::misuse(std::string text) {
  // Later errors may only follow from the first, so that one is kept.
  if (!error_) error_ = Error(std::move(text));
}

void writeAsRead(Writer& writer, const Value& value) {
  if (const Value::Object* members = value.object()) {
    writer.beginObject();
    for (const Member& member : *members) writeAsRead(writer.key(member.key), member.value);
    writer.endObject();
  } else if (const Value::Array* items = value.array()) {
    writer.beginArray();
    for (const Value& item : *items) writeAsRead(writer, item);
    writer.endArray();
  } else if (const Number* number = value.number()) {
    // The literal goes out untouched, so no digits are lost to a double.
    writer.token(number->literal);
  } else if (const std::string* text = value.string()) {
    writer.string(*text);
  } else if (const bool* b = value.boolean()) {
    writer.boolean(*b);
  } else {
    writer.null();
  }
}

void writeSorted(Writer& writer, const Value& value) {
  if (const Value::Object* members = value.object()) {
    std::map<std::string_view, const Value*> sorted;
    // Assignment lets the later of repeated keys win, and string_view compares bytes as unsigned,
    // which gives the sorted order. The views and pointers refer into value, which outlives the
    // map.
    for (const Member& member : *members) sorted[member.key] = &member.value;
    writer.beginObject();
    for (const auto& [key, member] : sorted) writeSorted(writer.key(key), *member);
    writer.endObject();
  } else if (const Value::Array* items = value.array()) {
    writer.beginArray();
    for (const Value& item : *items) writeSorted(writer, item);
    writer.endArray();
  } else if (const Number* number = value.number()) {
    // Literals beyond the double range, such as 1e400, give no double and become an error; those
    // too small become zero.
    if (const std::optional<double> parsed = number->toDouble()) {
      writer.number(*parsed);
    } else {
      writer.misuse("number " + number->literal + " does not fit a double");
    }
  } else {
    writeAsRead(writer, value);
  }
}

std::string encodeAsRead(const Value& value) {
  Writer writer;
  writeAsRead(writer, value);
  // Writing a value as read cannot fail: it holds no doubles and keys only inside objects.
  return *writer.finish();
}

Result<std::string> encodeSorted(const Value& value, Style style) {
  Writer writer(style);
  writeSorted(writer, value);
  return writer.finish();
}

}  // namespace tarnview::base::json
