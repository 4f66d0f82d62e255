// The Group Policy template in packaging/windows must offer exactly the values the agent reads
// from its policy key, each written with a registry type the agent accepts for it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "config/policy.h"
#include "platform/files/whole_file.h"
#include "testsupport/source_tree.h"

namespace tarnview::config {
namespace {

// Without the hive, since ADMX names that through the policy's class, which the test checks
// separately.
constexpr const char* kPolicyKey = "SOFTWARE\\Brindlework\\Tarnview";

// One kind for each reader method of PolicyValues.
enum class Kind { Text, Integer, Texts };

// The registry types the agent accepts for a value it reads as kind.
std::set<std::string> acceptedTypes(Kind kind) {
  switch (kind) {
    case Kind::Text:
      return {"REG_SZ", "REG_EXPAND_SZ"};
    case Kind::Integer:
      return {"REG_DWORD", "REG_QWORD"};
    case Kind::Texts:
      return {"REG_MULTI_SZ"};
  }
  // Not reached for the three kinds above; an empty set would accept no type.
  return {};
}

// Finds nothing and remembers every value the policy reader asked for, and how.
class ReadRecorder : public PolicyValues {
 public:
  // Returning nullopt lets policyFromValues go on to the next name, so one call reveals its whole
  // list.
  std::optional<std::string> text(const std::string& name) const override {
    record(name, Kind::Text);
    return std::nullopt;
  }
  std::optional<std::uint64_t> integer(const std::string& name) const override {
    record(name, Kind::Integer);
    return std::nullopt;
  }
  std::optional<std::vector<std::string>> texts(const std::string& name) const override {
    record(name, Kind::Texts);
    return std::nullopt;
  }

  // Mutable because the interface's readers are const. A set per name keeps a value that is read
  // in two ways visible to the test.
  mutable std::map<std::string, std::set<Kind>> reads;

 private:
  void record(const std::string& name, Kind kind) const { reads[name].insert(kind); }
};

std::map<std::string, std::set<Kind>> valuesTheAgentReads() {
  // The result is dropped because a recorder that supplies nothing can only lead to an error. This
  // sees the names that are asked for unconditionally; a read that depended on another value being
  // present would be missed.
  ReadRecorder recorder;
  (void)policyFromValues(recorder);
  return recorder.reads;
}

std::string templateFile(const std::string& relative) {
  const std::string path = testsupport::sourcePath("packaging/windows/") + relative;
  base::Result<std::string> text = platform::readFile(path);
  EXPECT_TRUE(text) << path << ": " << text.error().text();
  // Comments are cut so that tags mentioned in them are not taken for real ones. The pattern uses
  // [\s\S] because a dot does not match line breaks, and the lazy repeat stops at the first end
  // marker. An unreadable file has already failed the test and continues as empty text.
  return text ? std::regex_replace(*text, std::regex("<!--[\\s\\S]*?-->"), "") : "";
}

// One tag as written. A self-closing tag counts as an opening one, with no closing Tag to follow
// it.
struct Tag {
  bool closing = false;
  std::string name;
  std::map<std::string, std::string> attributes;
};

std::vector<Tag> tagsOf(const std::string& xml) {
  // A small scanner and not an XML parser: element names are plain letters, attribute values stand
  // in double quotes, and entities stay undecoded. For example, <decimal value="1"/> gives the
  // name decimal with value mapped to 1, while the <?xml line does not match.
  static const std::regex tag(R"(<(/?)([A-Za-z]+)((?:\s+[\w:]+\s*=\s*"[^"]*")*)\s*/?>)");
  // The backslash before the last quote keeps the parenthesis and quote from ending the raw string
  // early.
  static const std::regex attribute(R"(([\w:]+)\s*=\s*"([^"]*)\")");
  std::vector<Tag> tags;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), tag); it != std::sregex_iterator();
       ++it) {
    Tag t{(*it)[1].length() > 0, (*it)[2].str(), {}};
    // Needs a name of its own: the iterator below points into this string, so a temporary would be
    // gone before the loop runs.
    const std::string attributes = (*it)[3].str();
    for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
         a != std::sregex_iterator(); ++a) {
      t.attributes[(*a)[1].str()] = (*a)[2].str();
    }
    tags.push_back(std::move(t));
  }
  return tags;
}

std::string attributeOr(const Tag& tag, const std::string& name, const std::string& fallback) {
  const auto found = tag.attributes.find(name);
  return found == tag.attributes.end() ? fallback : found->second;
}

// The registry type Group Policy writes for an ADMX element or enabled/disabled value; an
// element the agent could never read (a list of values, an enumeration) gives its own name.
std::string registryTypeOf(const Tag& element) {
  // A number stored as text becomes REG_SZ, which is not accepted for an integer value, so such a
  // template fails the test.
  const bool asText = attributeOr(element, "storeAsText", "false") == "true";
  if (element.name == "text") {
    return attributeOr(element, "expandable", "false") == "true" ? "REG_EXPAND_SZ" : "REG_SZ";
  }
  if (element.name == "decimal") return asText ? "REG_SZ" : "REG_DWORD";
  if (element.name == "longDecimal") return asText ? "REG_SZ" : "REG_QWORD";
  if (element.name == "string") return "REG_SZ";
  if (element.name == "multiText") return "REG_MULTI_SZ";
  return element.name;
}

// Holds a set of types because the enabled and the disabled value of one policy may be written
// differently.
struct WrittenValue {
  std::string key;
  std::string policyClass;
  std::set<std::string> types;
};

// Every registry value the template's policies write, by value name.
std::map<std::string, WrittenValue> valuesTheTemplateWrites(const std::string& admx) {
  std::map<std::string, WrittenValue> written;
  // Points into tags while inside a policy and is null outside, so tags must not change during the
  // loop.
  const Tag* policy = nullptr;
  std::string section;  // "elements", "enabledValue" or "disabledValue" while inside one
  const std::vector<Tag> tags = tagsOf(admx);
  for (const Tag& tag : tags) {
    if (tag.name == "policy") {
      policy = tag.closing ? nullptr : &tag;
      // A policy-level value without enabled and disabled values is written as DWORD 1.
      if (policy && policy->attributes.contains("valueName")) {
        // Creates the entry even when no type is known yet; the types stay empty until a value
        // element is met or the loop at the end fills them in.
        WrittenValue& value = written[policy->attributes.at("valueName")];
        value.key = attributeOr(*policy, "key", "");
        value.policyClass = attributeOr(*policy, "class", "");
      }
    } else if (tag.name == "elements" || tag.name == "enabledValue" ||
               tag.name == "disabledValue") {
      // The closing tag clears the section, so tags between sections, such as references to a
      // parent category, are not taken for values.
      section = tag.closing ? "" : tag.name;
    } else if (policy != nullptr && !tag.closing && !section.empty() && tag.name != "delete") {
      // Inside elements each tag names its own value, while an enabled or disabled value belongs
      // to the policy's valueName. A decimal under enabledValue of a policy with valueName
      // DisableFileScan thus adds REG_DWORD to DisableFileScan. A tag without a name is filed
      // under the empty string, which the agent does not read, so the comparison of names fails.
      const std::string name = section == "elements" ? attributeOr(tag, "valueName", "")
                                                     : attributeOr(*policy, "valueName", "");
      WrittenValue& value = written[name];
      // An element's own key takes precedence over the one on its policy.
      value.key = attributeOr(tag, "key", attributeOr(*policy, "key", ""));
      value.policyClass = attributeOr(*policy, "class", "");
      value.types.insert(registryTypeOf(tag));
    }
  }
  // This has to wait for the end of the walk, since a policy's enabled and disabled values come
  // after its opening tag.
  for (auto& [name, value] : written) {
    if (value.types.empty()) value.types.insert("REG_DWORD");
  }
  return written;
}

TEST(PolicyTemplate, WritesExactlyTheValuesTheAgentReadsWithTypesItAccepts) {
  const std::map<std::string, std::set<Kind>> reads = valuesTheAgentReads();
  ASSERT_FALSE(reads.empty()) << "the policy reader asked for no values";
  const std::map<std::string, WrittenValue> written =
      valuesTheTemplateWrites(templateFile("tarnview.admx"));

  std::set<std::string> readNames, writtenNames;
  for (const auto& [name, kinds] : reads) readNames.insert(name);
  for (const auto& [name, value] : written) writtenNames.insert(name);
  // Equality works both ways: it catches a setting the template lacks and one the agent would
  // ignore.
  EXPECT_EQ(writtenNames, readNames);

  for (const auto& [name, kinds] : reads) {
    const auto value = written.find(name);
    // Already reported by the comparison above; going on would dereference the end iterator.
    if (value == written.end()) continue;
    // The type check below looks at the first kind only, so there must be exactly one.
    ASSERT_EQ(kinds.size(), 1u) << name << " is read in more than one way";
    EXPECT_EQ(value->second.key, kPolicyKey) << name;
    EXPECT_EQ(value->second.policyClass, "Machine") << name;
    for (const std::string& type : value->second.types) {
      EXPECT_TRUE(acceptedTypes(*kinds.begin()).contains(type))
          << name << " is written as " << type << ", which the agent does not read";
    }
  }
}

// Every string, presentation and control the template refers to is in its en-US resources.
TEST(PolicyTemplate, EnglishResourcesCoverEveryReference) {
  const std::string admx = templateFile("tarnview.admx");
  const std::vector<Tag> adml = tagsOf(templateFile("en-US/tarnview.adml"));
  std::set<std::string> strings, presentations, controls;
  for (const Tag& tag : adml) {
    // Closing tags carry no attributes and would add an empty id to the sets.
    if (tag.closing) continue;
    if (tag.name == "string") strings.insert(attributeOr(tag, "id", ""));
    if (tag.name == "presentation") presentations.insert(attributeOr(tag, "id", ""));
    if (tag.attributes.contains("refId")) controls.insert(tag.attributes.at("refId"));
  }
  // Matches references such as $(string.Name), capturing the table and the id within it.
  const std::regex reference(R"(\$\((string|presentation)\.([\w]+)\))");
  int references = 0;
  for (auto it = std::sregex_iterator(admx.begin(), admx.end(), reference);
       it != std::sregex_iterator(); ++it, ++references) {
    const std::set<std::string>& ids = (*it)[1] == "string" ? strings : presentations;
    EXPECT_TRUE(ids.contains((*it)[2].str())) << (*it)[0].str() << " is not in the ADML";
  }
  // Without this, a template that was empty or no longer matched the pattern would pass with
  // nothing checked.
  EXPECT_GT(references, 0);
  std::set<std::string> elementIds;
  for (const Tag& tag : tagsOf(admx)) {
    // Asking for both attributes picks the input elements: a policy may have a valueName too, but
    // is identified by name and not by id.
    if (!tag.closing && tag.attributes.contains("valueName") && tag.attributes.contains("id")) {
      elementIds.insert(tag.attributes.at("id"));
    }
  }
  // Fails for an element without a control and also for a control whose element is gone.
  EXPECT_EQ(controls, elementIds);
}

}  // namespace
}  // namespace tarnview::config
