/*
 * Serves policy values out of JSON text and strips the enrollment token from such text. Both paths
 * start with decodeObject and give up when it fails. Reading keeps the decoded document inside a
 * PolicyValues and looks names up on demand, while stripping erases the matching members and
 * writes the remainder out again. Both compare names by case folding.
 */
#include "config/policy_document.h"

#include <algorithm>
#include <charconv>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/unicode/unicode.h"

namespace tarnview::config {
namespace {

using base::json::Value;

class DocumentValues : public PolicyValues {
 public:
  explicit DocumentValues(Value document) : document_(std::move(document)) {}

  std::optional<std::string> text(const std::string& name) const override {
    const Value* value = find(name);
    if (value == nullptr || value->string() == nullptr) return std::nullopt;
    return *value->string();
  }

  std::optional<std::uint64_t> integer(const std::string& name) const override {
    const Value* value = find(name);
    if (value == nullptr || value->number() == nullptr) return std::nullopt;
    // Only plain digits: no sign, fraction or exponent, and within 64 bits.
    const std::string& literal = value->number()->literal;
    std::uint64_t number = 0;
    const auto [end, error] =
        std::from_chars(literal.data(), literal.data() + literal.size(), number);
    // The end check refuses literals that only begin with digits: 5.0 stops at the dot and 1e2 at
    // the e. A minus sign fails at once for an unsigned target, and 18446744073709551616 is out of
    // range.
    if (error != std::errc() || end != literal.data() + literal.size()) return std::nullopt;
    return number;
  }

  std::optional<std::vector<std::string>> texts(const std::string& name) const override {
    const Value* value = find(name);
    if (value == nullptr || value->array() == nullptr) return std::nullopt;
    std::vector<std::string> strings;
    for (const Value& item : *value->array()) {
      // One item of another kind discards the whole list, so a partial list is not passed on.
      if (item.string() == nullptr) return std::nullopt;
      strings.push_back(*item.string());
    }
    return strings;
  }

 private:
  // The later of repeated members wins, as everywhere in the agent's JSON reading.
  const Value* find(const std::string& name) const {
    // The last match is returned whatever its kind, so "Group": "lab" followed by "group": 5 reads
    // as no text at all. The pointer refers into document_.
    const Value* found = nullptr;
    for (const base::json::Member& member : *document_.object()) {
      if (base::unicode::equalFold(member.key, name)) found = &member.value;
    }
    return found;
  }

  // find dereferences object() without a check, so this must come from decodeObject.
  Value document_;  // an object
};

}  // namespace

base::Result<std::unique_ptr<PolicyValues>> parsePolicyDocument(std::string_view text) {
  base::Result<Value> document = base::json::decodeObject(text);
  if (!document) return base::fail(document.error());
  return std::make_unique<DocumentValues>(std::move(*document));
}

std::optional<std::string> withoutPolicyToken(std::string_view text) {
  base::Result<Value> document = base::json::decodeObject(text);
  if (!document) return std::nullopt;
  Value::Object& members = *document->object();
  const auto removed = std::erase_if(members, [](const base::json::Member& member) {
    return base::unicode::equalFold(member.key, "EnrollmentToken");
  });
  // Nothing to remove is reported as nullopt, which lets the caller leave the file unwritten.
  if (removed == 0) return std::nullopt;
  base::json::Writer writer(base::json::Style::Indented);
  base::json::writeAsRead(writer, *document);
  base::Result<std::string> rewritten = writer.finish();
  if (!rewritten) return std::nullopt;
  return *rewritten + "\n";
}

}  // namespace tarnview::config
