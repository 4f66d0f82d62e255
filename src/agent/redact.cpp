#include "agent/redact.h"

#include <vector>

#include "base/text/credential_mask.h"
#include "base/text/text_fields.h"
#include "base/url/url_redaction.h"

namespace tarnview::agent {

namespace {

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

base::Error redactErr(const base::Error& err) {
  std::string text = err.text();
  for (const std::string_view field : base::splitFields(err.text())) {
    if (field.find("://") != std::string_view::npos && field.find('@') != std::string_view::npos) {
      replaceAll(text, field, base::redactedUrl(trimQuotes(field)));
    }
  }
  // A URL that white space broke into several words escapes the rewriting above.
  return base::Error(base::maskCredentials(text));
}

}  // namespace tarnview::agent
