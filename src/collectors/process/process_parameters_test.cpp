/*
 * Runs commandLineFromParameters against an in-memory image of a process instead of a live one.
 * FakeProcess lays out the links the reader follows, from the PEB to the parameters block to the
 * text, and the tests then break or resize one of them. The read count and the size of the last
 * read show how far the walk got, beyond what it returned.
 */
#include "collectors/process/process_parameters.h"

#include <gtest/gtest.h>

#include <optional>

#include "testsupport/fake_remote_memory.h"

namespace tarnview::collectors {
namespace {

using testsupport::FakeRemoteMemory;

constexpr std::uint64_t kBase = 0x7FF612340000;
// Room for the longest text: it starts at 0x2000 and takes up to 0xFFFE bytes, so it ends at
// 0x11FFE, inside the image.
constexpr std::size_t kMemorySize = 0x20000;

// A 64-bit process's memory: its PEB, its parameters block and the command line's text, the
// UNICODE_STRING's length that of the text unless changed.
class FakeProcess {
 public:
  explicit FakeProcess(std::u16string_view commandLine)
      : memory_(kBase, std::string(kMemorySize, '\0')) {
    setParameters(parameters());
    std::string units;
    for (const char16_t unit : commandLine) {
      // Low byte first, as the reader expects: U+00E8 becomes E8 00.
      units += static_cast<char>(unit & 0xFF);
      units += static_cast<char>(unit >> 8);
    }
    memory_.write(text(), units);
    setCommandLine(static_cast<std::uint16_t>(units.size()), text());
  }

  std::uint64_t peb() const { return kBase; }
  std::uint64_t parameters() const { return kBase + 0x1000; }
  std::uint64_t text() const { return kBase + 0x2000; }
  FakeRemoteMemory& memory() { return memory_; }
  void setParameters(std::uint64_t address) { memory_.store(peb() + 0x20, address, 8); }
  void setCommandLine(std::uint16_t length, std::uint64_t buffer) {
    memory_.store(parameters() + 0x70, length, 2);
    memory_.store(parameters() + 0x72, length, 2);
    memory_.store(parameters() + 0x78, buffer, 8);
  }
  std::string commandLine() { return commandLineFromParameters(memory_.reader(), peb()); }

 private:
  FakeRemoteMemory memory_;
};

TEST(ProcessParameters, ReadsTheCommandLineAsUtf8) {
  FakeProcess process(u"\"C:\\Mod\u00e8les\\llama.exe\" -m \U0001F999.gguf");
  EXPECT_EQ(process.commandLine(), "\"C:\\Mod\xC3\xA8les\\llama.exe\" -m \xF0\x9F\xA6\x99.gguf");
  // One read each for the block's address, the UNICODE_STRING and the text.
  EXPECT_EQ(process.memory().reads, 3u);

  FakeProcess empty(u"");
  EXPECT_EQ(empty.commandLine(), "");
}

TEST(ProcessParameters, ABlockOrTextThatCannotBeReadGivesNothing) {
  // A nullopt keeps the constructor's working address, so each case fails at one link. With the
  // block 0x78 before the end, only 8 of the 16 bytes at +0x70 exist; with the text 6 before the
  // end, only 6 of its 16 bytes do.
  const struct {
    const char* name;
    std::optional<std::uint64_t> parameters;
    std::optional<std::uint64_t> buffer;
  } cases[] = {
      {"no parameters block yet", 0, std::nullopt},
      {"a block outside the memory", 0x1000, std::nullopt},
      {"a block that runs past the memory", kBase + kMemorySize - 0x78, std::nullopt},
      {"no text", std::nullopt, 0},
      {"text outside the memory", std::nullopt, 0x1000},
      {"text that runs past the memory", std::nullopt, kBase + kMemorySize - 6},
  };
  for (const auto& c : cases) {
    FakeProcess process(u"tool.exe");
    if (c.parameters) process.setParameters(*c.parameters);
    if (c.buffer) process.setCommandLine(16, *c.buffer);
    EXPECT_EQ(process.commandLine(), "") << c.name;
  }
  FakeProcess process(u"tool.exe");
  EXPECT_EQ(commandLineFromParameters(process.memory().reader(), 0x1000), "") << "no PEB";
}

// An odd length once had the text read one byte past the room of its code units.
TEST(ProcessParameters, LengthsAreTrustedInWholeCodeUnitsOnly) {
  // The length's lowest bit is dropped: 7 reads 6 bytes, or three units, and 0xFFFF reads 0xFFFE.
  // A length of 1 becomes 0, so the last read stays the 16-byte UNICODE_STRING.
  const struct {
    std::uint16_t length;
    std::string text;
    std::size_t lastRead;
  } cases[] = {
      {7, "aaa", 6},
      {1, "", 16},  // no text read after the UNICODE_STRING
      {0xFFFF, std::string(32767, 'a'), 0xFFFE},
  };
  for (const auto& c : cases) {
    FakeProcess process(std::u16string(32767, u'a'));
    process.setCommandLine(c.length, process.text());
    EXPECT_EQ(process.commandLine(), c.text) << c.length;
    EXPECT_EQ(process.memory().lastRead, c.lastRead) << c.length;
  }
}

}  // namespace
}  // namespace tarnview::collectors
