/*
 * Turns a parsed Value into typed fields and words the error when a kind does not fit. The
 * decodeValue overloads handle single values, while Fields::decodeMembers walks an object and
 * hands each member to the decoder bound under its name. A Path grows by one link per level on the
 * way down and is rendered to text only when an error is built. The first failure ends the walk
 * and is passed up unchanged.
 */
#include "base/json/json_reader.h"

#include <charconv>

#include "base/json/json_writer.h"
#include "base/unicode/unicode.h"

namespace tarnview::base::json {
namespace {

// Builds the error, and with it the path text, only on failure.
Status fits(bool ok, const Value& value, std::string_view expected, const Path& path) {
  if (ok) return {};
  return std::unexpected(mismatch(value, expected, path));
}

}  // namespace

// Recurses to the root, which has no parent and adds nothing, then appends one step per level:
// items, then [1], then tags, then [0] gives items[1].tags[0].
std::string Path::text() const {
  if (parent_ == nullptr) return {};
  std::string text = parent_->text();
  if (key_.empty()) {
    text += '[' + std::to_string(index_) + ']';
  } else {
    if (!text.empty()) text += '.';
    text += key_;
  }
  return text;
}

Error mismatch(const Value& value, std::string_view expected, const Path& path) {
  std::string text = path.text();
  if (!text.empty()) text += ": ";
  text += "expected ";
  text += expected;
  text += ", got ";
  // Not the value itself: it may be a secret written without quotes.
  text += kindName(value.kind());
  return Error(std::move(text));
}

Status decodeValue(const Value& value, std::string& out, const Path& path) {
  if (const std::string* s = value.string()) out = *s;
  return fits(value.isNull() || value.string(), value, "string", path);
}

Status decodeValue(const Value& value, bool& out, const Path& path) {
  if (const bool* b = value.boolean()) out = *b;
  return fits(value.isNull() || value.boolean(), value, "boolean", path);
}

Status decodeValue(const Value& value, std::int64_t& out, const Path& path) {
  if (value.isNull()) return {};
  const Number* number = value.number();
  if (number == nullptr) return std::unexpected(mismatch(value, "integer", path));
  const std::string& literal = number->literal;
  const char* end = literal.data() + literal.size();
  std::int64_t parsed = 0;
  // from_chars stops at the first character it can't use: 1.5 parses as 1 with ptr left on the
  // dot, so the end check is what refuses it. 9223372036854775808 fails through ec instead.
  const auto [ptr, ec] = std::from_chars(literal.data(), end, parsed);
  if (ec != std::errc() || ptr != end) return std::unexpected(mismatch(value, "integer", path));
  out = parsed;
  return {};
}

Status decodeValue(const Value& value, double& out, const Path& path) {
  if (value.isNull()) return {};
  const Number* number = value.number();
  // Both a value of another kind and a number beyond the double range end up as nullopt here.
  const std::optional<double> parsed = number ? number->toDouble() : std::nullopt;
  if (!parsed) return std::unexpected(mismatch(value, "number", path));
  out = *parsed;
  return {};
}

Status decodeValue(const Value& value, Raw& out, const Path&) {
  out.text = encodeAsRead(value);
  return {};
}

Status decodeValue(const Value& value, Value& out, const Path&) {
  out = value;
  return {};
}

// Two full passes, so an exact key bound late still beats a folded match bound early.
const Fields::Entry* Fields::entryFor(std::string_view name) const {
  for (const Entry& entry : entries_) {
    if (entry.key == name) return &entry;
  }
  for (const Entry& entry : entries_) {
    if (unicode::equalFold(entry.key, name)) return &entry;
  }
  return nullptr;
}

Status Fields::decodeMembers(const Value::Object& members, const Path& path) const {
  for (const Member& member : members) {
    const Entry* entry = entryFor(member.key);
    if (entry == nullptr) continue;
    // The path takes the bound key, not the document's spelling: an error under "ITEM" reads item.
    // Fields filled before the failure keep their new values.
    if (Status s = entry->decode(member.value, path.child(entry->key)); !s) return s;
  }
  return {};
}

Result<Value> decodeObject(std::string_view text) {
  Result<Value> value = parse(text);
  if (!value) return value;
  if (value->isNull()) return Value(Value::Object{});
  if (!value->object()) return std::unexpected(mismatch(*value, "object", Path()));
  return value;
}

}  // namespace tarnview::base::json
