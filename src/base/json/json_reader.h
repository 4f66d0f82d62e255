#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/json_parser.h"
#include "base/json/json_value.h"

// Decoding JSON documents into records, leniently: a member fills the field whose key equals
// its name, else the first field whose key equals it under simple case folding; members that
// fill no field are ignored; a repeated member is decoded again into the same field, so the
// later one wins (a repeated object updates the record it filled before, a repeated list
// replaces the list); null leaves strings, numbers, booleans and records as they are and
// empties lists, optionals and generic values; a value of the wrong kind anywhere rejects the
// whole document with the path of the member and what was expected.
//
// A record type is bound by a function that lists its fields:
//
//   void bindRule(json::Fields& f, Rule& r) {
//     f.field("id", r.ID);
//     f.field("os", r.OS);
//     f.record("match", r.Match, bindMatch);
//   }
//   void bindPack(json::Fields& f, Pack& p) {
//     f.field("version", p.Version);
//     f.list("rules", p.Rules, bindRule);
//   }
//   Result<Pack> pack = json::decode<Pack>(text, bindPack);
namespace tarnview::base::json {

// A member kept as JSON text (compact, members in document order), to be decoded later.
// Empty when the member was absent; "null" when it was null.
struct Raw {
  std::string text;
  bool operator==(const Raw&) const = default;
};

// Where a value sits in the document, as error messages show it: rules[3].match.min_mb.
// A Path refers to its parent, so it lives only as long as the caller's frame.
class Path {
 public:
  Path() = default;
  Path child(std::string_view key) const { return Path(this, key, 0); }
  Path item(std::size_t index) const { return Path(this, {}, index); }
  std::string text() const;

 private:
  Path(const Path* parent, std::string_view key, std::size_t index)
      : parent_(parent), key_(key), index_(index) {}
  const Path* parent_ = nullptr;
  std::string_view key_;
  std::size_t index_ = 0;
};

// The error for a value of the wrong kind: "<path>: expected <expected>, got <kind>".
Error mismatch(const Value& value, std::string_view expected, const Path& path);

// Decoders of the field types; each is a no-op for null except as described above.
Status decodeValue(const Value& value, std::string& out, const Path& path);
Status decodeValue(const Value& value, bool& out, const Path& path);
// Integer literals within the signed 64-bit range only: no fraction, no exponent.
Status decodeValue(const Value& value, std::int64_t& out, const Path& path);
Status decodeValue(const Value& value, double& out, const Path& path);
Status decodeValue(const Value& value, Raw& out, const Path& path);
// Any value at all.
Status decodeValue(const Value& value, Value& out, const Path& path);

template <class T>
Status decodeValue(const Value& value, std::optional<T>& out, const Path& path) {
  if (value.isNull()) {
    out.reset();
    return {};
  }
  T decoded{};
  if (Status s = decodeValue(value, decoded, path); !s) return s;
  out = std::move(decoded);
  return {};
}

// Decodes each element of an array into a fresh list that replaces out.
template <class T, class DecodeItem>
Status decodeList(const Value& value, std::vector<T>& out, const Path& path,
                  DecodeItem decodeItem) {
  if (value.isNull()) {
    out.clear();
    return {};
  }
  const Value::Array* items = value.array();
  if (items == nullptr) return std::unexpected(mismatch(value, "array", path));
  std::vector<T> decoded(items->size());
  for (std::size_t i = 0; i < items->size(); ++i) {
    if (Status s = decodeItem((*items)[i], decoded[i], path.item(i)); !s) return s;
  }
  out = std::move(decoded);
  return {};
}

template <class T>
Status decodeValue(const Value& value, std::vector<T>& out, const Path& path) {
  return decodeList(value, out, path, [](const Value& item, T& target, const Path& at) {
    return decodeValue(item, target, at);
  });
}

// The fields of one record, as its bind function lists them. Keys are kept as views: pass
// literals.
class Fields {
 public:
  template <class T>
  void field(std::string_view key, T& target) {
    add(key, [&target](const Value& value, const Path& path) {
      return decodeValue(value, target, path);
    });
  }

  // A nested record, bound by bind(Fields&, T&).
  template <class T, class Bind>
  void record(std::string_view key, T& target, Bind bind);

  // A list of records, each bound by bind(Fields&, T&).
  template <class T, class Bind>
  void list(std::string_view key, std::vector<T>& target, Bind bind);

  // Decodes each member into the field it names, in document order.
  Status decodeMembers(const Value::Object& members, const Path& path) const;

 private:
  using Decoder = std::function<Status(const Value&, const Path&)>;
  struct Entry {
    std::string_view key;
    Decoder decode;
  };

  void add(std::string_view key, Decoder decode) { entries_.push_back({key, std::move(decode)}); }
  const Entry* entryFor(std::string_view name) const;

  std::vector<Entry> entries_;
};

template <class T, class Bind>
Status decodeRecord(const Value& value, T& record, Bind bind, const Path& path) {
  if (value.isNull()) return {};
  const Value::Object* members = value.object();
  if (members == nullptr) return std::unexpected(mismatch(value, "object", path));
  Fields fields;
  bind(fields, record);
  return fields.decodeMembers(*members, path);
}

template <class T, class Bind>
void Fields::record(std::string_view key, T& target, Bind bind) {
  add(key, [&target, bind](const Value& value, const Path& path) {
    return decodeRecord(value, target, bind, path);
  });
}

template <class T, class Bind>
Status decodeRecordList(const Value& value, std::vector<T>& list, Bind bind, const Path& path) {
  return decodeList(value, list, path, [bind](const Value& item, T& record, const Path& at) {
    return decodeRecord(item, record, bind, at);
  });
}

template <class T, class Bind>
void Fields::list(std::string_view key, std::vector<T>& target, Bind bind) {
  add(key, [&target, bind](const Value& value, const Path& path) {
    return decodeRecordList(value, target, bind, path);
  });
}

// Parses a whole document and decodes it into a fresh T with decodeInto(value, T&, path).
template <class T, class DecodeInto>
Result<T> decodeDocument(std::string_view text, DecodeInto decodeInto) {
  Result<Value> value = parse(text);
  if (!value) return std::unexpected(std::move(value.error()));
  T target{};
  if (Status s = decodeInto(*value, target, Path()); !s) return std::unexpected(s.error());
  return target;
}

// Decodes a whole document into a T of one of the field types above.
template <class T>
Result<T> decode(std::string_view text) {
  return decodeDocument<T>(text, [](const Value& value, T& target, const Path& path) {
    return decodeValue(value, target, path);
  });
}

// Decodes a whole document into a record bound by bind(Fields&, T&).
template <class T, class Bind>
Result<T> decode(std::string_view text, Bind bind) {
  return decodeDocument<T>(text, [bind](const Value& value, T& record, const Path& path) {
    return decodeRecord(value, record, bind, path);
  });
}

// Decodes a whole document that is a list of records, each bound by bind(Fields&, T&).
template <class T, class Bind>
Result<std::vector<T>> decodeRecords(std::string_view text, Bind bind) {
  return decodeDocument<std::vector<T>>(
      text, [bind](const Value& value, std::vector<T>& list, const Path& path) {
        return decodeRecordList(value, list, bind, path);
      });
}

// Decodes a document that must be an object of any members (a map of anything); null gives
// an empty object.
Result<Value> decodeObject(std::string_view text);

}  // namespace tarnview::base::json
