#include "collectors/process/loader_list.h"

#include <array>
#include <cstring>

#include "base/unicode/utf16.h"

namespace tarnview::collectors {
namespace {

// Where the walk finds what it reads, in the structures' 64-bit and 32-bit layouts.
struct Layout {
  std::size_t pointer;
  std::size_t pebLdr;               // PEB.Ldr
  std::size_t ldrInLoadOrder;       // PEB_LDR_DATA.InLoadOrderModuleList
  std::size_t entryFullName;        // LDR_DATA_TABLE_ENTRY.FullDllName
  std::size_t unicodeStringBuffer;  // UNICODE_STRING.Buffer
};

constexpr Layout kLayout64{8, 0x18, 0x10, 0x48, 8};
constexpr Layout kLayout32{4, 0x0C, 0x0C, 0x24, 4};

std::uint16_t loadU16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(loadLittleEndian(bytes, 2));
}

bool readPointer(const RemoteRead& read, std::uint64_t address, const Layout& layout,
                 std::uint64_t& value) {
  std::array<unsigned char, 8> bytes{};
  if (!read(address, bytes.data(), layout.pointer)) return false;
  value = loadLittleEndian(bytes.data(), layout.pointer);
  return true;
}

}  // namespace

bool LoaderListWalk::walk(const RemoteRead& read, std::uint64_t peb, PointerWidth width) {
  if (cut_) return true;
  const Layout& layout = width == PointerWidth::Bits64 ? kLayout64 : kLayout32;
  std::uint64_t ldr = 0;
  std::uint64_t first = 0;
  // A process that is still starting has no loader data yet.
  if (!readPointer(read, peb + layout.pebLdr, layout, ldr) || ldr == 0) return false;
  const std::uint64_t head = ldr + layout.ldrInLoadOrder;
  if (!readPointer(read, head, layout, first)) return false;

  std::unordered_set<std::uint64_t> walked;
  std::vector<unsigned char> entry(layout.entryFullName + 2 * layout.unicodeStringBuffer);
  for (std::uint64_t at = first; at != head;) {
    if (at == 0 || walked.contains(at) || entries_ >= maxModules_ || schedule_.now() >= share_ ||
        !read(at, entry.data(), entry.size())) {
      cut_ = true;
      return true;
    }
    walked.insert(at);
    ++entries_;
    const unsigned char* name = &entry[layout.entryFullName];
    if (!addName(read, loadU16(name), loadU16(name + 2),
                 loadLittleEndian(name + layout.unicodeStringBuffer, layout.pointer))) {
      cut_ = true;
      return true;
    }
    at = loadLittleEndian(entry.data(), layout.pointer);
  }
  return true;
}

bool LoaderListWalk::addName(const RemoteRead& read, std::uint16_t length, std::uint16_t maximum,
                             std::uint64_t buffer) {
  // A name that no loader writes is passed over; the entry's link may still be sound.
  if (length == 0 || buffer == 0 || length % 2 != 0 || length > maximum) return true;
  // UTF-8 takes at least half the bytes of UTF-16: a name that cannot fit is not read at all.
  if (pathBytes_ + length / 2 > maxPathBytes_) return false;
  std::string bytes(length, '\0');
  if (!read(buffer, bytes.data(), bytes.size())) return true;
  std::string path = base::utf16::toUtf8(bytes);
  if (seenPaths_.contains(path)) return true;
  if (pathBytes_ + path.size() > maxPathBytes_) return false;
  pathBytes_ += path.size();
  seenPaths_.insert(path);
  paths_.push_back(std::move(path));
  return true;
}

}  // namespace tarnview::collectors
