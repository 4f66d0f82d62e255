/*
 * Decodes rule packs from JSON into the pack records. Binding functions tie member names to fields
 * from the pack down to each rule, and a rule's match goes through a temporary record that keeps
 * absent and empty members apart. Outside text is also checked for content and size and yields an
 * error, whereas built-in text that fails to decode ends the process.
 */
#include "rules/pack_decode.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/json_reader.h"
#include "platform/output/process_logger.h"
#include "rules/embedded_pack_text.h"

namespace tarnview::rules {
namespace json = base::json;

// Found by argument-dependent lookup from the "match" field of a rule.
base::Status decodeValue(const json::Value& value, Match& out, const json::Path& path);

namespace {

// The two members that need more than a plain field: the raw "ports" text and whether
// "names" was given at all. Starting from the match as it stands keeps a repeated "match"
// member an update of the earlier one.
struct MatchDecoding {
  // Members are initialised in the order they are declared, so the match must stay first: the
  // other two read from it. Names move out only if they were present, and finishing puts them
  // back.
  explicit MatchDecoding(Match&& from)
      : match(std::move(from)),
        ports{match.Ports.value_or("")},
        names(match.NamesPresent ? std::optional(std::move(match.Names)) : std::nullopt) {}

  // Folds the two special members back and leaves this record emptied, hence the call on an
  // rvalue. With "names": [] the list is empty but present; with null or no member it is empty and
  // absent.
  Match finish() && {
    match.Ports = ports.text.empty() ? std::nullopt : std::optional(std::move(ports.text));
    match.NamesPresent = names.has_value();
    match.Names = std::move(names).value_or(std::vector<std::string>{});
    return std::move(match);
  }

  Match match;
  json::Raw ports;
  // Null counts as absent.
  std::optional<std::vector<std::string>> names;
};

// "names" and "ports" bind to the temporary record, not to the match. Binding them to the match
// directly would be undone, since finishing overwrites both fields.
void bindMatch(json::Fields& f, MatchDecoding& d) {
  Match& m = d.match;
  f.field("type", m.Type);
  f.field("names", d.names);
  f.field("args_any", m.ArgsAny);
  f.field("args_any_optional", m.ArgsAnyOptional);
  f.field("exe_contains", m.ExeContains);
  f.field("ports", d.ports);
  f.field("exclude_ports", m.ExcludePorts);
  f.field("path", m.Path);
  f.field("body_contains", m.BodyContains);
  f.field("paths", m.Paths);
  f.field("nonempty", m.NonEmpty);
  f.field("name_prefix", m.NamePrefix);
  f.field("min_total_mb", m.MinTotalMB);
  f.field("magic_hex", m.MagicHex);
  f.field("magic_offset", m.MagicOffset);
  f.field("exts", m.Exts);
  f.field("min_size_mb", m.MinSizeMB);
  f.field("roots", m.Roots);
  f.field("max_depth", m.MaxDepth);
  f.field("substrings", m.Substrings);
  f.field("max_size_kb", m.MaxSizeKB);
  f.field("process_names", m.ProcessNames);
  f.field("strong_libs", m.StrongLibs);
  f.field("min_mb", m.MinMB);
  f.field("display_names", m.DisplayNames);
  f.field("packages", m.Packages);
  f.field("strong", m.Strong);
  f.field("patterns", m.Patterns);
  f.field("formulas", m.Formulas);
}

void bindRule(json::Fields& f, Rule& r) {
  f.field("id", r.ID);
  f.field("name", r.Name);
  f.field("category", r.Category);
  f.field("confidence", r.Confidence);
  f.field("scan", r.Scan);
  f.field("os", r.OS);
  f.field("match", r.Match);
}

void bindPack(json::Fields& f, Pack& p) {
  f.field("version", p.Version);
  f.field("description", p.Description);
  f.list("rules", p.Rules, bindRule);
}

// Decoding alone, without limits; both the outside and the built-in path start here.
base::Result<Pack> decodePack(std::string_view text) { return json::decode<Pack>(text, bindPack); }

}  // namespace

// The match is moved out, decoded over and moved back before the status is returned, so the
// caller's record is restored on failure too.
base::Status decodeValue(const json::Value& value, Match& out, const json::Path& path) {
  MatchDecoding decoding(std::move(out));
  base::Status status = json::decodeRecord(value, decoding, bindMatch, path);
  out = std::move(decoding).finish();
  return status;
}

base::Result<Pack> parse(std::string_view text) {
  base::Result<Pack> pack = decodePack(text);
  if (!pack) return base::fail(base::Error::wrap("rule pack invalid", std::move(pack.error())));
  // Either one missing is enough: a pack with rules but no version is refused as well.
  if (pack->Version.empty() || pack->Rules.empty()) return base::fail("rule pack empty");
  // The limit itself is allowed: 500 rules pass, 501 do not.
  if (pack->Rules.size() > kMaxRules) {
    return base::fail("rule pack has " + std::to_string(pack->Rules.size()) + " rules (max " +
                      std::to_string(kMaxRules) + ")");
  }
  return pack;
}

Pack Embedded() { return decodeBuiltInPack(embeddedPackText()); }

Pack decodeBuiltInPack(std::string_view text) {
  base::Result<Pack> pack = decodePack(text);
  // Dereferencing the pack below relies on this call not returning.
  if (!pack) platform::processLogger().fatal("embedded rule pack invalid: " + pack.error().text());
  return std::move(*pack);
}

}  // namespace tarnview::rules
