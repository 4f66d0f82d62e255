// The example pack of docs/rule-packs.md must decode and every rule in it must be evaluated;
// on a machine prepared for it, every rule whose inventory a test can supply finds something.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/files/whole_file.h"
#include "rules/evaluate.h"
#include "rules/pack_decode.h"
#include "testsupport/file_tree.h"
#include "testsupport/source_tree.h"
#include "testsupport/stub_inventory_source.h"
#include "testsupport/temp_dir.h"

namespace tarnview::rules {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The fenced block that follows the marker comment in the document.
std::string documentedPack() {
  const std::string path = testsupport::sourcePath("docs/rule-packs.md");
  base::Result<std::string> text = platform::readFile(path);
  if (!text) {
    // ADD_FAILURE records the failure and goes on, because the fatal ASSERT macros cannot be used
    // in a function that returns a value.
    ADD_FAILURE() << path << ": " << text.error().text();
    return "";
  }
  const std::string fence = "```json\n";
  const std::size_t marker = text->find("<!-- example-pack:");
  const std::size_t start = text->find(fence, marker);
  // If the marker or fence is missing, start is npos and the unsigned sum wraps to a small offset,
  // so this search is still well defined. That is why all three positions can be checked together
  // afterwards.
  const std::size_t end = text->find("\n```", start + fence.size());
  if (marker == std::string::npos || start == std::string::npos || end == std::string::npos) {
    ADD_FAILURE() << path << " has no example-pack block";
    return "";
  }
  // The extra 1 keeps the newline that ends the last JSON line: for a block holding "{}" the
  // result is the three characters "{}" and a newline.
  return text->substr(start + fence.size(), end - start - fence.size() + 1);
}

// A machine with one trace of each kind the example's rules look for.
class PreparedMachine : public testsupport::StubInventorySource {
 public:
  // Some traces are set as ready-made collector results and others are written as real files under
  // home, for the rules that look at the disk.
  explicit PreparedMachine(const testsupport::FileTree& home) : home_(home) {
    processList = {{4242, 1, "ana", "/usr/local/bin/ollama", "ollama", "ollama serve"}};
    gpu = {{4242, "ollama", 5120}};
    libs = {{5150, "python3", "/opt/venv/lib/libllama.so"}};
    apps = {{"LM Studio", "0.3.5", "", "user"}};
    images = {{"ollama/ollama:latest"}, {"ollama/ollama:latest"}};
    sitePackages = {home.path("venv/site-packages")};
    home.dir("venv/site-packages/llama_cpp");
    home.file(".lmstudio/settings.json", "{}");
    home.file(".cache/huggingface/hub/models--org--name/blobs/weights", std::string(1 << 20, 'w'));
    home.file(".continue/config.json", R"({"apiBase": "http://localhost:11434"})");
  }

  // Reports one hit for every rule it is given without reading the disk; the model file it names
  // is not created by the constructor.
  collectors::MagicWalkResult walkMagic(const std::vector<collectors::MagicRule>& rules,
                                        const std::vector<std::string>&,
                                        const std::vector<std::string>&,
                                        std::chrono::nanoseconds) override {
    collectors::MagicWalkResult result;
    for (const collectors::MagicRule& rule : rules) {
      result.hits.push_back({rule.ID, home_.path("models/mistral.gguf"), 4 << 30});
    }
    result.stats = collectors::WalkStats{1, 1, 1, std::chrono::milliseconds(5), false};
    return result;
  }

 private:
  // Held by reference, so the FileTree must outlive the machine. The test declares home first for
  // that reason.
  const testsupport::FileTree& home_;
};

TEST(DocumentedPack, DecodesAndEveryRuleIsEvaluated) {
  base::Result<Pack> pack = parse(documentedPack());
  ASSERT_TRUE(pack) << pack.error().text();
  std::set<std::string> types;
  for (const Rule& rule : pack->Rules) {
    EXPECT_TRUE(findMatcher(rule.Match.Type)) << rule.ID << ": " << rule.Match.Type;
    types.insert(rule.Match.Type);
  }
  // The set counts distinct types, so a second rule of a type already present does not change the
  // number, while a new type in the example does.
  EXPECT_EQ(types.size(), 13u) << "one rule of each match type";

  testsupport::TempDir temp;
  const testsupport::FileTree home(temp);
  PreparedMachine machine(home);
  collectors::SysInfo sys;
  sys.Homes = {home.path()};
  EvalOptions options;
  // Evaluate skips rules whose Scan is "full" in a fast run, and they would then be missing from
  // EvaluatedRules.
  options.Full = true;
  std::vector<std::string> log;
  options.Logf = [&log](const std::string& line) { log.push_back(line); };
  // The platform is fixed to "linux" so that the rules' OS filters choose the same rules on
  // whatever system the test is built.
  const ScanResult result =
      Evaluate(*pack, options, sys, EvalEnvironment{machine, findMatcher, "linux"});

  for (const std::string& line : log) EXPECT_THAT(line, Not(HasSubstr("unknown match type")));
  std::vector<std::string> ids;
  for (const Rule& rule : pack->Rules) ids.push_back(rule.ID);
  // Evaluate returns its ids sorted, so the pack's ids are sorted too. The lists are equal only if
  // no rule was skipped for its platform, scan kind or match type.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(result.EvaluatedRules, ids);

  std::map<std::string, const Detection*> found;
  // The pointers refer into result.Detections, which must stay unchanged while found is used.
  for (const Detection& d : result.Detections) found[d.RuleID] = &d;
  // Nothing listens on the HTTP rule's port here, and the npm roots and Homebrew cellars are
  // the machine's own, so those three rules are evaluated without finding anything.
  for (const char* id : {"ollama.process", "lmstudio.home", "hf.cache", "model.gguf",
                         "client.local_llm_config", "py.llm_packages", "libs.inference_loaded",
                         "gpu.llm_process", "apps.local_llm", "docker.llm_images"}) {
    EXPECT_TRUE(found.contains(id)) << id << " found nothing";
  }
  // The fatal assertion has to come first: operator[] on a missing id would insert a null pointer,
  // and the next line would dereference it.
  ASSERT_TRUE(found.contains("py.llm_packages"));
  EXPECT_EQ(found["py.llm_packages"]->Confidence, "likely");
  ASSERT_TRUE(found.contains("docker.llm_images"));
  // The same full name is in both the image and the running list, which gives the mark and raises
  // the confidence.
  EXPECT_THAT(found["docker.llm_images"]->Evidence, ElementsAre("ollama/ollama:latest (running)"));
  EXPECT_EQ(found["docker.llm_images"]->Confidence, "confirmed");
}

}  // namespace
}  // namespace tarnview::rules
