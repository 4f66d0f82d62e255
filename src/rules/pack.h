#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnview::rules {

// What a rule looks for. One record serves every match type; each type reads only its fields.
struct Match {
  std::string Type;
  std::vector<std::string> Names;
  std::vector<std::string> ArgsAny;
  std::vector<std::string> ArgsAnyOptional;
  std::vector<std::string> ExeContains;
  std::optional<std::string> Ports;  // raw JSON text of "ports"; absent when the member was absent
  std::vector<int64_t> ExcludePorts;
  std::string Path;
  std::string BodyContains;
  std::vector<std::string> Paths;
  bool NonEmpty = false;
  std::string NamePrefix;
  int64_t MinTotalMB = 0;
  std::string MagicHex;
  int64_t MagicOffset = 0;
  std::vector<std::string> Exts;
  int64_t MinSizeMB = 0;
  std::vector<std::string> Roots;
  int64_t MaxDepth = 0;
  std::vector<std::string> Substrings;
  int64_t MaxSizeKB = 0;
  std::vector<std::string> ProcessNames;
  std::vector<std::string> StrongLibs;
  int64_t MinMB = 0;
  std::vector<std::string> DisplayNames;
  std::vector<std::string> Packages;
  std::vector<std::string> Strong;
  std::vector<std::string> Patterns;
  std::vector<std::string> Formulas;
  // Whether "names" was present at all: the process matcher tells absent from empty.
  bool NamesPresent = false;

  // The ports of an "http" rule and whether it probes every listening port instead.
  std::pair<std::vector<int64_t>, bool> PortList() const;
};

struct Rule {
  std::string ID;
  std::string Name;
  std::string Category;
  std::string Confidence;
  std::string Scan;
  std::vector<std::string> OS;
  rules::Match Match;

  bool AppliesTo(std::string_view platform) const;
};

struct Pack {
  std::string Version;
  std::string Description;
  std::vector<Rule> Rules;
};

}  // namespace tarnview::rules
