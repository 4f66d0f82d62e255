/*
 * Pins the rule pack built into the program: its text must equal the JSON file in the source tree,
 * and its rules must have the order, members, counts and values listed here. The tests read one
 * shared document, parsed on first use by pack(). The tables and totals repeat what the pack
 * holds, so adding a rule means changing the rule count, the ordered list and the totals by type,
 * scan, confidence, category and platform together. Other tests check properties that hold for
 * rules in general, such as required parameters and rooted path patterns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "rules/embedded_pack_text.h"
#include "testsupport/source_tree.h"

namespace tarnview::rules {
namespace {

using Json = nlohmann::ordered_json;

// The static document lives until the process ends, so the references that rules() and
// ruleWithId() hand out stay valid. Malformed text makes the parse throw, and each later call
// tries again, so every test that needs the pack fails. The ordered JSON type keeps members as
// written, which MembersFollowTheDocumentedOrder depends on.
const Json& pack() {
  static const Json parsed = Json::parse(embeddedPackText());
  return parsed;
}

const Json& rules() { return pack().at("rules"); }

// Joins the os list in the order written: ["darwin", "linux"] gives "darwin,linux". A rule without
// the member gives an empty string, which stands for every platform throughout these tests.
std::string platforms(const Json& rule) {
  std::string out;
  for (const Json& os : rule.value("os", Json::array())) {
    if (!out.empty()) out += ",";
    out += os.get<std::string>();
  }
  return out;
}

// Searching the joined text finds "windows" alone as well as in "linux,windows".
bool appliesOnWindows(const Json& rule) {
  const std::string os = platforms(rule);
  return os.empty() || os.find("windows") != std::string::npos;
}

std::string typeOf(const Json& rule) { return rule.at("match").at("type").get<std::string>(); }

// Returns the first rule with this id, or throws. Ids can repeat, one rule per platform, so the
// result is the whole answer only for ids that occur once; "model.gguf" gives the darwin rule.
const Json& ruleWithId(const std::string& id) {
  for (const Json& rule : rules()) {
    if (rule.at("id") == id) return rule;
  }
  throw std::runtime_error("no rule " + id);
}

TEST(BuiltinPack, EmbeddedTextIsTheSourceFileByteForByte) {
  const std::string path = testsupport::sourcePath("src/rules/builtin_pack.json");
  // Binary mode stops the Windows runtime from turning CR LF into LF, which would hide a
  // difference in line ends.
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::ostringstream file;
  file << in.rdbuf();
  EXPECT_EQ(embeddedPackText(), file.str());
}

TEST(BuiltinPack, HeaderAndRuleCount) {
  EXPECT_EQ(pack().at("version"), "2026.12.17-1");
  EXPECT_EQ(pack().at("description"),
            "Tarn View rule pack v3 (macOS, Windows, Linux). Match types: process, http, path, "
            "dir_nonempty, file_magic, file_contains, pypkg, npm_global, loaded_lib, gpu_process, "
            "installed_app, docker_image, brew. Rules without an os list apply everywhere.");
  // Each unfiltered set of totals in CountsByTypeScanConfidenceCategoryAndPlatform adds up to this
  // number, for instance 57 fast and 14 full.
  EXPECT_EQ(rules().size(), 71u);
}

// Rules are compared index by index, so a rule inserted in the pack needs its row at the same
// position here, or the rows after it no longer line up. Type and platforms are listed next to the
// id because the id alone does not identify a rule.
TEST(BuiltinPack, RulesComeInPackOrderWithTheirTypesAndPlatforms) {
  struct Expected {
    const char* id;
    const char* type;
    const char* os;  // comma-separated; empty for every platform
  };
  const Expected expected[] = {
      {"ollama.process", "process", ""},
      {"ollama.http", "http", ""},
      {"ollama.app", "path", "darwin"},
      {"ollama.app", "path", "windows"},
      {"ollama.app", "path", "linux"},
      {"ollama.models", "dir_nonempty", ""},
      {"ollama.used", "path", ""},
      {"lmstudio.process", "process", ""},
      {"lmstudio.http", "http", ""},
      {"lmstudio.app", "path", "darwin"},
      {"lmstudio.app", "path", "windows"},
      {"lmstudio.app", "path", "linux"},
      {"lmstudio.models", "dir_nonempty", ""},
      {"llamacpp.process", "process", ""},
      {"llamacpp.brew", "brew", "darwin,linux"},
      {"gpt4all.process", "process", ""},
      {"gpt4all.app", "path", "darwin"},
      {"gpt4all.app", "path", "windows"},
      {"gpt4all.app", "path", "linux"},
      {"jan.process", "process", ""},
      {"jan.app", "path", "darwin"},
      {"jan.app", "path", "windows"},
      {"jan.app", "path", "linux"},
      {"koboldcpp.process", "process", ""},
      {"textgenwebui.process", "process", ""},
      {"vllm.process", "process", ""},
      {"sglang.process", "process", ""},
      {"mlx.process", "process", "darwin"},
      {"localai.process", "process", ""},
      {"tgi.process", "process", ""},
      {"xinference.process", "process", ""},
      {"tabby.process", "process", ""},
      {"foundrylocal.process", "process", ""},
      {"foundrylocal.app", "path", "windows"},
      {"chatrtx.app", "path", "windows"},
      {"windows.ai_runtime", "path", "windows"},
      {"windows.installed_apps", "installed_app", "windows"},
      {"startup.local_llm", "path", ""},
      {"openwebui.process", "process", ""},
      {"msty.app", "path", "darwin"},
      {"msty.app", "path", "windows"},
      {"msty.app", "path", "linux"},
      {"anythingllm.app", "path", "darwin"},
      {"anythingllm.app", "path", "windows"},
      {"anythingllm.app", "path", "linux"},
      {"pinokio.app", "path", ""},
      {"client.local_llm_config", "file_contains", ""},
      {"openai_compat.http", "http", ""},
      {"gradio.http", "http", ""},
      {"tgi.http", "http", ""},
      {"libs.inference_loaded", "loaded_lib", ""},
      {"gpu.llm_process", "gpu_process", "linux,windows"},
      {"hf.cache", "dir_nonempty", ""},
      {"model.gguf", "file_magic", "darwin"},
      {"model.gguf", "file_magic", "windows"},
      {"model.gguf", "file_magic", "linux"},
      {"model.safetensors", "file_magic", "darwin"},
      {"model.safetensors", "file_magic", "windows"},
      {"model.safetensors", "file_magic", "linux"},
      {"model.ggml_legacy", "file_magic", ""},
      {"model.pytorch", "file_magic", ""},
      {"model.llamafile", "file_magic", ""},
      {"model.onnx", "file_magic", ""},
      {"model.hf_dir", "file_magic", ""},
      {"py.llm_packages", "pypkg", ""},
      {"npm.llm_packages", "npm_global", ""},
      {"docker.llm_images", "docker_image", ""},
      {"apple_intelligence.assets", "path", "darwin"},
      {"chrome.on_device_model", "path", "darwin"},
      {"chrome.on_device_model", "path", "windows"},
      {"chrome.on_device_model", "path", "linux"},
  };
  // Stops the test when the sizes differ, so that the loop cannot index past the end of the pack.
  ASSERT_EQ(rules().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Json& rule = rules()[i];
    EXPECT_EQ(rule.at("id"), expected[i].id) << "rule " << i;
    EXPECT_EQ(typeOf(rule), expected[i].type) << expected[i].id;
    EXPECT_EQ(platforms(rule), expected[i].os) << expected[i].id;
  }
}

TEST(BuiltinPack, MembersFollowTheDocumentedOrder) {
  int withOs = 0;
  for (const Json& rule : rules()) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : rule.items()) keys.push_back(key);
    // The full order; a rule without an os list must have the same members minus the one at index
    // 5, which is "os".
    std::vector<std::string> want = {"id", "name", "category", "confidence", "scan", "os", "match"};
    if (!rule.contains("os")) {
      want.erase(want.begin() + 5);
    } else {
      ++withOs;
      // platforms() cannot tell an empty list from a missing one, so a rule for every platform has
      // to leave the member out.
      EXPECT_FALSE(rule.at("os").empty()) << rule.at("id");
    }
    EXPECT_EQ(keys, want) << rule.at("id");
    // Within match, "type" has to be written first.
    EXPECT_EQ(rule.at("match").begin().key(), "type") << rule.at("id");
  }
  // The other 36 rules of the 71 have no os list, the same 36 that countBy("os") files under the
  // empty key.
  EXPECT_EQ(withOs, 35);
}

// Counts rules by the value of one member. "type" sits inside match and "os" is a list, so these
// two go through their helpers; any other member must be a string directly in the rule, or the
// lookup throws.
std::map<std::string, int> countBy(const std::string& member, bool windowsOnly = false) {
  std::map<std::string, int> counts;
  for (const Json& rule : rules()) {
    if (windowsOnly && !appliesOnWindows(rule)) continue;
    const std::string key = member == "type" ? typeOf(rule)
                            : member == "os" ? platforms(rule)
                                             : rule.at(member).get<std::string>();
    ++counts[key];
  }
  return counts;
}

TEST(BuiltinPack, CountsByTypeScanConfidenceCategoryAndPlatform) {
  using Counts = std::map<std::string, int>;
  // Whole maps are compared, so a type that is new to the pack fails the test even if the known
  // counts are unchanged.
  EXPECT_EQ(countBy("type"), (Counts{{"path", 28},
                                     {"process", 16},
                                     {"file_magic", 11},
                                     {"http", 5},
                                     {"dir_nonempty", 3},
                                     {"brew", 1},
                                     {"installed_app", 1},
                                     {"file_contains", 1},
                                     {"loaded_lib", 1},
                                     {"gpu_process", 1},
                                     {"pypkg", 1},
                                     {"npm_global", 1},
                                     {"docker_image", 1}}));
  // Only the 50 rules that apply on Windows: brew drops out entirely, and process falls from 16 to
  // 15 because mlx.process is for darwin.
  EXPECT_EQ(countBy("type", true), (Counts{{"path", 13},
                                           {"process", 15},
                                           {"file_magic", 7},
                                           {"http", 5},
                                           {"dir_nonempty", 3},
                                           {"installed_app", 1},
                                           {"file_contains", 1},
                                           {"loaded_lib", 1},
                                           {"gpu_process", 1},
                                           {"pypkg", 1},
                                           {"npm_global", 1},
                                           {"docker_image", 1}}));
  EXPECT_EQ(countBy("scan"), (Counts{{"fast", 57}, {"full", 14}}));
  EXPECT_EQ(countBy("confidence"), (Counts{{"likely", 45}, {"confirmed", 17}, {"possible", 9}}));
  EXPECT_EQ(countBy("category"), (Counts{{"app", 24},
                                         {"runtime", 19},
                                         {"model_files", 14},
                                         {"serving", 5},
                                         {"os_feature", 5},
                                         {"library", 2},
                                         {"client", 1},
                                         {"container", 1}}));
  // 36 rules without a list, 13 for windows and 1 for linux,windows make the 50 that
  // WindowsScanSelections expects.
  EXPECT_EQ(countBy("os"), (Counts{{"", 36},
                                   {"windows", 13},
                                   {"darwin", 11},
                                   {"linux", 9},
                                   {"darwin,linux", 1},
                                   {"linux,windows", 1}}));
}

// What the evaluation driver would evaluate on Windows: a fast scan skips "full" rules, and
// disabling the file scan skips the "file_magic" rules.
TEST(BuiltinPack, WindowsScanSelections) {
  int applies = 0, fast = 0, withoutFileScan = 0;
  std::set<std::string> ids;
  std::set<std::string> fullOnly;
  for (const Json& rule : rules()) {
    if (!appliesOnWindows(rule)) continue;
    ++applies;
    ids.insert(rule.at("id").get<std::string>());
    if (rule.at("scan") != "full") ++fast;
    if (rule.at("scan") == "full") fullOnly.insert(rule.at("id").get<std::string>());
    if (typeOf(rule) != "file_magic") ++withoutFileScan;
  }
  EXPECT_EQ(applies, 50);
  // As many ids as rules: an id may repeat across platforms, but on Windows each one belongs to a
  // single rule.
  EXPECT_EQ(ids.size(), 50u);
  // 50 rules less the 9 full ones named below.
  EXPECT_EQ(fast, 41);
  // 50 rules less the 7 of type file_magic.
  EXPECT_EQ(withoutFileScan, 43);
  EXPECT_EQ(fullOnly,
            (std::set<std::string>{"model.gguf", "model.safetensors", "model.ggml_legacy",
                                   "model.pytorch", "model.llamafile", "model.onnx", "model.hf_dir",
                                   "py.llm_packages", "npm.llm_packages"}));
}

// Tells whether a parameter holds something usable. Strings must not be empty and integers must be
// above zero, while a boolean counts with either value because only its presence matters. An array
// needs at least one element, and each must pass in turn, so [11434, 0] fails. Null, objects and
// fractions are not accepted.
bool isFilled(const Json& value) {
  if (value.is_string()) return !value.get<std::string>().empty();
  if (value.is_number_integer()) return value.get<long long>() > 0;
  if (value.is_boolean()) return true;
  if (!value.is_array() || value.empty()) return false;
  return std::all_of(value.begin(), value.end(), [](const Json& v) { return isFilled(v); });
}

TEST(BuiltinPack, EveryRuleHasTheParametersItsMatcherReads) {
  // The parameters that must be present and filled for each match type. A type without a row makes
  // required.at() throw below, so a new type needs its entry here.
  const std::map<std::string, std::vector<std::string>> required = {
      {"process", {"names"}},
      {"http", {"ports", "path", "body_contains"}},
      {"path", {"paths"}},
      {"dir_nonempty", {"paths"}},
      {"file_magic", {"magic_hex", "roots", "max_depth"}},
      {"file_contains", {"paths", "substrings", "max_size_kb"}},
      {"pypkg", {"packages", "strong"}},
      {"npm_global", {"packages"}},
      {"loaded_lib", {"process_names", "patterns", "strong_libs"}},
      {"gpu_process", {"names", "min_mb"}},
      {"installed_app", {"display_names"}},
      {"docker_image", {"patterns"}},
      {"brew", {"formulas"}},
  };
  for (const Json& rule : rules()) {
    const Json& match = rule.at("match");
    for (const std::string& member : required.at(typeOf(rule))) {
      // contains() comes first because at() throws on a missing member, which would end the test
      // before the other rules are checked.
      EXPECT_TRUE(match.contains(member) && isFilled(match.at(member)))
          << rule.at("id") << " " << member;
    }
    // Signature rules need an extension filter and a size floor; model directories need neither.
    if (typeOf(rule) == "file_magic" && match.at("magic_hex") != "model_dir") {
      // isFilled() would be too strict for exts: the list for model.gguf contains an empty string,
      // which is a legitimate entry.
      EXPECT_TRUE(match.contains("exts") && !match.at("exts").empty()) << rule.at("id");
      EXPECT_TRUE(match.contains("min_size_mb") && isFilled(match.at("min_size_mb")))
          << rule.at("id");
    }
  }
}

// An empty signature would pass these checks; EveryRuleHasTheParametersItsMatcherReads is what
// rejects it.
TEST(BuiltinPack, MagicSignaturesAreHexOrKnownKeywords) {
  for (const Json& rule : rules()) {
    if (typeOf(rule) != "file_magic") continue;
    const auto magic = rule.at("match").at("magic_hex").get<std::string>();
    // These two words are keywords rather than hex, and the digit check would refuse them.
    if (magic == "safetensors" || magic == "model_dir") continue;
    // Two digits make a byte, so an odd count would leave half a byte over.
    EXPECT_EQ(magic.size() % 2, 0u) << rule.at("id");
    // The parameter is unsigned because isxdigit is undefined for negative character values.
    EXPECT_TRUE(std::all_of(magic.begin(), magic.end(), [](unsigned char c) {
      return std::isxdigit(c);
    })) << rule.at("id");
  }
}

// Patterns are expanded with "~" as a whole first element and "/" as the only separator.
TEST(BuiltinPack, PathPatternsAreRootedAndUseSlashes) {
  for (const Json& rule : rules()) {
    const Json& match = rule.at("match");
    for (const char* member : {"paths", "roots"}) {
      if (!match.contains(member)) continue;
      for (const Json& entry : match.at(member)) {
        const std::string pattern = entry.get<std::string>();
        // The slash is part of the test, so "~name/x" is not taken for a home path.
        const bool home = pattern == "~" || pattern.starts_with("~/");
        const bool absolute = pattern.starts_with("/");
        // Needs an upper-case letter, a colon and a slash: "C:/x" passes, while "c:/x" and "C:x"
        // do not. The size is checked first, so the later accesses stay inside the string.
        const bool drive = pattern.size() >= 3 &&
                           std::isupper(static_cast<unsigned char>(pattern[0])) &&
                           pattern.substr(1, 2) == ":/";
        EXPECT_TRUE(home || absolute || drive) << rule.at("id") << " " << pattern;
        EXPECT_EQ(pattern.find('\\'), std::string::npos) << rule.at("id") << " " << pattern;
      }
    }
  }
}

TEST(BuiltinPack, ListsHoldTheDocumentedNumberOfEntries) {
  struct Case {
    const char* id;
    const char* member;
    std::size_t size;
  };
  // Each id in this table occurs once in the pack, so ruleWithId() cannot pick the wrong
  // platform's rule.
  const Case cases[] = {
      {"startup.local_llm", "paths", 7},
      {"client.local_llm_config", "paths", 20},
      {"client.local_llm_config", "substrings", 14},
      {"npm.llm_packages", "packages", 9},
      {"docker.llm_images", "patterns", 15},
      {"windows.installed_apps", "display_names", 19},
      {"libs.inference_loaded", "patterns", 28},
      {"libs.inference_loaded", "strong_libs", 20},
      {"py.llm_packages", "packages", 32},
      {"py.llm_packages", "strong", 17},
      {"gpu.llm_process", "names", 18},
  };
  // at() throws if a listed member has been renamed or removed, which fails the test too.
  for (const Case& c : cases) {
    EXPECT_EQ(ruleWithId(c.id).at("match").at(c.member).size(), c.size) << c.id << " " << c.member;
  }
}

// Values whose exact form the matchers depend on.
TEST(BuiltinPack, ValuesTheMatchersReadLiterally) {
  const Json& llamacpp = ruleWithId("llamacpp.process").at("match");
  // The trailing blank belongs to the value: without it the text would also occur inside longer
  // options such as --mlock.
  EXPECT_EQ(llamacpp.at("args_any_optional")[1], "-m ");

  const Json& compat = ruleWithId("openai_compat.http").at("match");
  // Here ports is a word, while lmstudio.http below has a list of numbers, so a reader of this
  // member has to handle both forms.
  EXPECT_EQ(compat.at("ports"), "listening");
  // Port 1234 is also in the lmstudio.http list below. Comparing parsed JSON checks the order of
  // the numbers but not their spacing.
  EXPECT_EQ(compat.at("exclude_ports"), Json::parse("[11434, 1234]"));
  // The quotes are part of the text to find, and there is no blank after the colon.
  EXPECT_EQ(compat.at("body_contains"), "\"object\":\"list\"");
  EXPECT_EQ(ruleWithId("lmstudio.http").at("match").at("ports"), Json::parse("[1234, 43411]"));
  EXPECT_EQ(ruleWithId("ollama.http").at("match").at("body_contains"), "\"models\"");

  EXPECT_EQ(ruleWithId("hf.cache").at("match").at("name_prefix"), "models--");
  EXPECT_EQ(ruleWithId("model.gguf").at("match").at("exts"),
            Json::parse(R"([".gguf", ".bin", ""])"));
  EXPECT_EQ(ruleWithId("model.llamafile").at("match").at("magic_hex"), "4d5a71467044");
  EXPECT_EQ(ruleWithId("windows.ai_runtime").at("match").at("nonempty"), true);
}

// Gathers string values at any depth, appending to out. Iterating over an object yields its
// values, so member names are not collected; numbers and booleans are passed over.
void collectStrings(const Json& value, std::vector<std::string>& out) {
  if (value.is_string()) out.push_back(value.get<std::string>());
  if (value.is_structured()) {
    for (const Json& child : value) collectStrings(child, out);
  }
}

TEST(BuiltinPack, HoldsNoPlaceholderText) {
  std::vector<std::string> strings;
  collectStrings(pack(), strings);
  // Taken by copy, since the next step changes the string in place.
  for (std::string s : strings) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* marker :
         {"todo", "tbd", "fixme", "xxx", "placeholder", "example", "<", ">", "...", "lorem"}) {
      // Markers are found anywhere in a string, even inside a longer word, so a path or
      // description in the pack cannot contain "example" or an angle bracket for a proper reason
      // either.
      EXPECT_EQ(s.find(marker), std::string::npos) << s;
    }
  }
}

}  // namespace
}  // namespace tarnview::rules
