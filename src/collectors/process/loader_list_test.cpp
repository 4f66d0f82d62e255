/*
 * Runs the loader list walk over a made-up process image, so that broken lists can be built at
 * will. A FakeProcess lays out a healthy list; many tests then overwrite a link, a name or a
 * pointer in it before walking. walkAll makes a new walk for each call and returns its three
 * results together: whether the list was reached, the paths kept and whether the walk was cut.
 * Tests that need their own clock, a watched reader or two lists in one walk set up the
 * LoaderListWalk themselves.
 */
#include "collectors/process/loader_list.h"

#include <gtest/gtest.h>

#include <map>

#include "testsupport/fake_remote_memory.h"

namespace tarnview::collectors {
namespace {

using namespace std::chrono_literals;

// A process's memory as the walk sees it: a PEB, its loader data and one loader entry for each
// name, linked in order, laid out as a 64-bit or 32-bit process has them. Addresses outside it
// cannot be read.
class FakeProcess {
 public:
  // The image is 0x10000 zeroed bytes: the PEB at the start, the loader data at 0x100, entries
  // from 0x1000 in steps of 0x100 and name texts from 0x8000. So at most 112 names fit before the
  // entries would run into the texts.
  FakeProcess(PointerWidth width, const std::vector<std::u16string>& names)
      : pointer_(width == PointerWidth::Bits64 ? 8 : 4),
        // High enough that a 64-bit address cut to 32 bits points nowhere.
        memory_(width == PointerWidth::Bits64 ? 0x7FF612340000 : 0x00340000,
                std::string(0x10000, '\0')) {
    const std::size_t pebLdr = width == PointerWidth::Bits64 ? 0x18 : 0x0C;
    const std::size_t inLoadOrder = width == PointerWidth::Bits64 ? 0x10 : 0x0C;
    // setName works from fullName_ and entries_, so this offset is set before the loop, and each
    // entry is added before it is named.
    fullName_ = width == PointerWidth::Bits64 ? 0x48 : 0x24;
    const std::uint64_t ldr = peb() + 0x100;
    head_ = ldr + inLoadOrder;
    memory_.store(peb() + pebLdr, ldr, pointer_);
    std::uint64_t text = peb() + 0x8000;
    for (std::size_t i = 0; i < names.size(); ++i) {
      entries_.push_back(peb() + 0x1000 + i * 0x100);
      const std::uint16_t bytes = static_cast<std::uint16_t>(names[i].size() * 2);
      texts_.push_back(text);
      // The room counts a closing zero that the length leaves out: a path of 20 characters has
      // length 40 and room 42, and the next text starts 42 bytes on.
      setName(i, bytes, bytes + 2, text);
      memory_.write(text, std::string_view(reinterpret_cast<const char*>(names[i].data()), bytes));
      text += bytes + 2;
    }
    // The head belongs to the ring but is no module: the last entry leads back to it, and with no
    // names it leads to itself, which is an empty list.
    link(head_, entries_.empty() ? head_ : entries_.front());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      link(entries_[i], i + 1 < entries_.size() ? entries_[i + 1] : head_);
    }
  }

  std::uint64_t peb() const { return memory_.base(); }
  std::uint64_t entry(std::size_t i) const { return entries_.at(i); }
  std::uint64_t text(std::size_t i) const { return texts_.at(i); }
  // Makes entry i lead to `next`.
  void link(std::uint64_t entry, std::uint64_t next) { memory_.store(entry, next, pointer_); }
  void setName(std::size_t i, std::uint16_t length, std::uint16_t maximum, std::uint64_t buffer) {
    const std::uint64_t name = entries_.at(i) + fullName_;
    memory_.store(name, length, 2);
    memory_.store(name + 2, maximum, 2);
    // The buffer pointer is aligned to its own size, so it lies at offset 8 in the 64-bit layout,
    // after four bytes of padding, and at 4 in the 32-bit one.
    memory_.store(name + pointer_, buffer, pointer_);
  }

  RemoteRead reader() { return memory_.reader(); }
  std::size_t reads() const { return memory_.reads; }

 private:
  std::size_t pointer_;
  testsupport::FakeRemoteMemory memory_;
  std::size_t fullName_;
  std::uint64_t head_;
  std::vector<std::uint64_t> entries_;
  std::vector<std::uint64_t> texts_;
};

const std::vector<std::u16string> kModules{u"C:\\models\\python.exe", u"C:\\Windows\\ntdll.dll",
                                           u"C:\\models\\llama.dll"};
const std::vector<std::string> kPaths{"C:\\models\\python.exe", "C:\\Windows\\ntdll.dll",
                                      "C:\\models\\llama.dll"};

struct Walked {
  bool reached;
  std::vector<std::string> paths;
  bool cut;
};

// The budget of an hour keeps time from ending these walks, so a cut comes from the list or the
// bounds. The schedule is made before the walk, which keeps a reference to it.
Walked walkAll(FakeProcess& process, PointerWidth width, std::size_t maxModules = 100,
               std::size_t maxBytes = 1000) {
  LookSchedule schedule(1h, 1);
  LoaderListWalk walk(maxModules, maxBytes, schedule, schedule.end());
  const bool reached = walk.walk(process.reader(), process.peb(), width);
  return {reached, walk.paths(), walk.cut()};
}

std::string widthName(PointerWidth width) { return width == PointerWidth::Bits64 ? "64" : "32"; }

TEST(LoaderListWalk, ReadsEachFullPathOnceInListOrderInBothLayouts) {
  for (const PointerWidth width : {PointerWidth::Bits64, PointerWidth::Bits32}) {
    // A second entry for a path, one with no name, and one beyond the Basic Multilingual Plane.
    FakeProcess process(width, {u"C:\\models\\python.exe", u"C:\\Mod\u00e8les\\llama.dll",
                                u"C:\\models\\python.exe", u"", u"C:\\\U0001F999\\ggml.dll"});
    // Five entries give three paths: the repeat and the nameless entry are dropped without
    // counting as a cut. U+1F999 is a surrogate pair in memory and must come out as one four-byte
    // UTF-8 sequence.
    const Walked walked = walkAll(process, width);
    EXPECT_TRUE(walked.reached) << widthName(width);
    EXPECT_EQ(walked.paths,
              (std::vector<std::string>{"C:\\models\\python.exe", "C:\\Mod\xc3\xa8les\\llama.dll",
                                        "C:\\\xf0\x9f\xa6\x99\\ggml.dll"}))
        << widthName(width);
    EXPECT_FALSE(walked.cut) << widthName(width);

    FakeProcess none(width, {});
    EXPECT_EQ(walkAll(none, width).paths, std::vector<std::string>{}) << widthName(width);
  }
}

TEST(LoaderListWalk, AListLeadingBackIntoItselfEndsCutWithTheEntriesBefore) {
  const struct {
    const char* name;
    std::size_t last;     // the entry whose link is changed
    std::size_t leadsTo;  // to this entry
    std::size_t kept;
  } cases[] = {
      {"looped to the first entry", 2, 0, 3},
      {"looped to itself", 2, 2, 3},
      {"spliced into the middle", 2, 1, 3},
      {"the first entry to itself", 0, 0, 1},
  };
  for (const PointerWidth width : {PointerWidth::Bits64, PointerWidth::Bits32}) {
    for (const auto& c : cases) {
      FakeProcess process(width, kModules);
      // The walk can no longer come back to the head, so it must notice an entry it has already
      // met: with last 2 and leadsTo 1 the order is 0, 1, 2 and then 1 again.
      process.link(process.entry(c.last), process.entry(c.leadsTo));
      const Walked walked = walkAll(process, width);
      EXPECT_TRUE(walked.reached) << c.name;
      EXPECT_EQ(walked.paths, std::vector<std::string>(kPaths.begin(), kPaths.begin() + c.kept))
          << c.name << ", " << widthName(width);
      EXPECT_TRUE(walked.cut) << c.name << ", " << widthName(width);
      // Each entry and its name are read once, and the two pointers to the list: no walk round.
      EXPECT_LE(process.reads(), 2 * c.kept + 2) << c.name << ", " << widthName(width);
    }
  }
}

TEST(LoaderListWalk, KeepsTheFirstPathsWithinTheBounds) {
  // The paths add up to 20, 40 and 59 bytes in UTF-8, so a bound of 40 holds exactly two, 39 only
  // one and 60 all three.
  const struct {
    std::size_t maxModules;
    std::size_t maxBytes;
    std::size_t kept;
    bool cut;
  } cases[] = {
      {3, 1000, 3, false},  // exactly the list: nothing is cut
      {2, 1000, 2, true},
      {0, 1000, 0, true},
      // The bytes of the first two paths, as UTF-8, and one byte short of them.
      {100, 40, 2, true},
      {100, 39, 1, true},
      {100, 60, 3, false},
  };
  for (const auto& c : cases) {
    FakeProcess process(PointerWidth::Bits64, kModules);
    const Walked walked = walkAll(process, PointerWidth::Bits64, c.maxModules, c.maxBytes);
    EXPECT_EQ(walked.paths, std::vector<std::string>(kPaths.begin(), kPaths.begin() + c.kept))
        << c.maxModules << " modules, " << c.maxBytes << " bytes";
    EXPECT_EQ(walked.cut, c.cut) << c.maxModules << " modules, " << c.maxBytes << " bytes";
  }
}

TEST(LoaderListWalk, StopsAtTheEndOfItsShareOfTime) {
  FakeProcess process(PointerWidth::Bits64, kModules);
  // Each look at the clock is a second later; the share ends two seconds after the start.
  auto now = std::chrono::steady_clock::time_point{};
  LookSchedule schedule(1h, 1, [&now] { return now += 1s; });
  // The schedule's constructor has already looked once, so now stands at 1 s and the share ends at
  // 3 s. The next looks give 2 s, in time for the first path, and then 3 s, which is the end.
  LoaderListWalk walk(100, 1000, schedule, now + 2s);
  EXPECT_TRUE(walk.walk(process.reader(), process.peb(), PointerWidth::Bits64));
  EXPECT_EQ(walk.paths(), std::vector<std::string>{kPaths[0]});
  EXPECT_TRUE(walk.cut());
}

TEST(LoaderListWalk, UnreadableEntriesEndTheWalkAndOddNamesArePassedOver) {
  FakeProcess process(PointerWidth::Bits64, kModules);
  process.link(process.entry(1), 0x1000);
  Walked walked = walkAll(process, PointerWidth::Bits64);
  EXPECT_EQ(walked.paths, std::vector<std::string>(kPaths.begin(), kPaths.begin() + 2));
  EXPECT_TRUE(walked.cut);

  // A null link is no proper end either: a whole list ends at its head, so this too counts as a
  // cut.
  process.link(process.entry(1), 0);
  walked = walkAll(process, PointerWidth::Bits64);
  EXPECT_EQ(walked.paths, std::vector<std::string>(kPaths.begin(), kPaths.begin() + 2));
  EXPECT_TRUE(walked.cut);

  // Names that no loader writes: the entries' links still lead on.
  const struct {
    const char* name;
    std::uint16_t length;
    std::uint16_t maximum;
    bool ownText;
    std::uint64_t buffer;
  } names[] = {
      {"longer than its room", 40, 20, true, 0},
      {"an odd length", 39, 60, true, 0},
      {"text that cannot be read", 40, 42, false, 0x1000},
      {"no text", 40, 42, false, 0},
  };
  for (const auto& name : names) {
    FakeProcess odd(PointerWidth::Bits64, kModules);
    // With the real text in place only the lengths can rule the name out; in the other two cases
    // the lengths are sound and the address is not.
    odd.setName(1, name.length, name.maximum, name.ownText ? odd.text(1) : name.buffer);
    const Walked oddWalked = walkAll(odd, PointerWidth::Bits64);
    EXPECT_EQ(oddWalked.paths, (std::vector<std::string>{kPaths[0], kPaths[2]})) << name.name;
    EXPECT_FALSE(oddWalked.cut) << name.name;
  }
}

TEST(LoaderListWalk, AnAbsurdNameLengthIsNotReadPastTheBound) {
  FakeProcess process(PointerWidth::Bits64, kModules);
  // The length is even and fits its room, and the 65534 bytes from the PEB on all lie inside the
  // 65536 of the image, so reading them would succeed. Only the bound of 1000 path bytes stands
  // against it.
  process.setName(1, 0xFFFE, 0xFFFE, process.peb());
  std::size_t largest = 0;
  const RemoteRead read = process.reader();
  LookSchedule schedule(1h, 1);
  LoaderListWalk walk(100, 1000, schedule, schedule.end());
  EXPECT_TRUE(walk.walk(
      [&](std::uint64_t address, void* out, std::size_t size) {
        largest = std::max(largest, size);
        return read(address, out, size);
      },
      process.peb(), PointerWidth::Bits64));
  EXPECT_EQ(walk.paths(), std::vector<std::string>{kPaths[0]});
  EXPECT_TRUE(walk.cut());
  EXPECT_LT(largest, 1000u);
}

TEST(LoaderListWalk, AProcessWithoutLoaderDataIsNotReached) {
  FakeProcess starting(PointerWidth::Bits64, kModules);
  // Offset 0x18 holds the loader data pointer of a 64-bit PEB; it is null until the loader has set
  // up its lists.
  starting.link(starting.peb() + 0x18, 0);
  EXPECT_FALSE(walkAll(starting, PointerWidth::Bits64).reached);
  FakeProcess process(PointerWidth::Bits64, kModules);
  LookSchedule schedule(1h, 1);
  LoaderListWalk walk(100, 1000, schedule, schedule.end());
  EXPECT_FALSE(walk.walk(process.reader(), 0x1000, PointerWidth::Bits64));
  EXPECT_TRUE(walk.paths().empty());
  EXPECT_FALSE(walk.cut());
}

// A 32-bit process on 64-bit Windows: its 64-bit list (the executable and the layer's own
// modules) and its 32-bit list walked into one set of paths under one set of bounds.
TEST(LoaderListWalk, TheTwoListsOfA32BitProcessShareThePathsAndTheBounds) {
  FakeProcess native(PointerWidth::Bits64, {u"C:\\app\\chat.exe", u"C:\\Windows\\wow64.dll"});
  FakeProcess wow(PointerWidth::Bits32, {u"C:\\app\\chat.exe", u"C:\\app\\llama.dll"});
  LookSchedule schedule(1h, 1);
  LoaderListWalk walk(100, 1000, schedule, schedule.end());
  EXPECT_TRUE(walk.walk(native.reader(), native.peb(), PointerWidth::Bits64));
  EXPECT_TRUE(walk.walk(wow.reader(), wow.peb(), PointerWidth::Bits32));
  EXPECT_EQ(walk.paths(), (std::vector<std::string>{"C:\\app\\chat.exe", "C:\\Windows\\wow64.dll",
                                                    "C:\\app\\llama.dll"}));
  EXPECT_FALSE(walk.cut());

  // The bound counts entries, not distinct paths: the native list takes two, the second chat.exe
  // takes the third though its path is already kept, and llama.dll would be the fourth.
  LoaderListWalk bounded(3, 1000, schedule, schedule.end());
  EXPECT_TRUE(bounded.walk(native.reader(), native.peb(), PointerWidth::Bits64));
  EXPECT_TRUE(bounded.walk(wow.reader(), wow.peb(), PointerWidth::Bits32));
  EXPECT_EQ(bounded.paths(),
            (std::vector<std::string>{"C:\\app\\chat.exe", "C:\\Windows\\wow64.dll"}));
  EXPECT_TRUE(bounded.cut());
}

}  // namespace
}  // namespace tarnview::collectors
