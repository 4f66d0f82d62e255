#include "agent/redact.h"

#include <vector>

#include "base/unicode.h"
#include "base/url.h"
#include "base/utf8.h"

namespace tarnview::agent {

namespace {

// The words of `text` between runs of Unicode white space.
std::vector<std::string_view> splitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  bool inField = false;
  for (std::size_t i = 0; i < text.size();) {
    const base::utf8::Rune rune = base::utf8::decode(text, i);
    const bool space = base::unicode::isSpace(rune.value);
    if (space && inField) fields.push_back(text.substr(start, i - start));
    if (!space && !inField) start = i;
    inField = !space;
    i += rune.width;
  }
  if (inField) fields.push_back(text.substr(start));
  return fields;
}

std::string_view trimQuotes(std::string_view text) {
  const auto first = text.find_first_not_of('"');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of('"') - first + 1);
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string redactURL(std::string_view text) {
  const auto url = base::URL::parse(text);
  if (!url) return "<url>";
  return url->redacted();
}

base::Error redactErr(const base::Error& err) {
  std::string text = err.text();
  for (const std::string_view field : splitFields(err.text())) {
    if (field.find("://") != std::string_view::npos && field.find('@') != std::string_view::npos) {
      replaceAll(text, field, redactURL(trimQuotes(field)));
    }
  }
  return base::Error(std::move(text));
}

}  // namespace tarnview::agent
