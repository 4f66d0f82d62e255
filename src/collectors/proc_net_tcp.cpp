/*
 * Turns the text of the kernel's TCP socket table into records of listening sockets. Each line is
 * split into fields, and a row is kept only when its state is listening and its address, port and
 * inode all parse. A row that fails is dropped without stopping the rest, which is also how the
 * header line falls out.
 */
#include "collectors/proc_net_tcp.h"

#include <array>
#include <charconv>
#include <cstring>
#include <optional>

#include "base/text_fields.h"

namespace tarnview::collectors {
namespace {

constexpr std::string_view kListenState = "0A";

template <class T>
std::optional<T> parseNumber(std::string_view text, int base) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // from_chars stops at the first character it can't use, so the end check is what rejects "1F9G".
  // A value too large for T, such as "10000" for a 16-bit port, comes back as an error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The kernel writes each 32-bit word of the address as a number in host byte order.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> addressBytes(std::string_view hex) {
  // Two digits per byte: 8 for IPv4, 32 for IPv6. The check also ensures that each substr below
  // yields a full 8 digits.
  if (hex.size() != N * 2) return std::nullopt;
  std::array<std::uint8_t, N> bytes{};
  for (std::size_t word = 0; word < N / 4; ++word) {
    const std::optional<std::uint32_t> value =
        parseNumber<std::uint32_t>(hex.substr(word * 8, 8), 16);
    if (!value) return std::nullopt;
    // Copying the number in host order restores the address bytes: on a little-endian machine
    // 0100007F becomes 7F 00 00 01, which is 127.0.0.1.
    std::memcpy(bytes.data() + word * 4, &*value, 4);
  }
  return bytes;
}

std::string ipv4Text(const std::uint8_t* bytes) {
  return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
         std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
}

std::string hexGroup(unsigned group) {
  char text[8];
  const auto result = std::to_chars(text, text + sizeof text, group, 16);
  return std::string(text, result.ptr);
}

// The recommended text form (RFC 5952): the longest run of two or more zero groups shortened
// to "::", and an IPv4-mapped address with its IPv4 part dotted.
std::string ipv6Text(const std::array<std::uint8_t, 16>& bytes) {
  static constexpr std::uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(bytes.data(), kMappedPrefix, 12) == 0) {
    std::string text = "::ffff:";
    return text += ipv4Text(&bytes[12]);
  }
  std::array<unsigned, 8> groups{};
  for (std::size_t i = 0; i < 8; ++i) groups[i] = bytes[2 * i] << 8 | bytes[2 * i + 1];
  // A start of 8 means no run was found, since no group index reaches it.
  std::size_t runStart = 8, runLength = 0;
  for (std::size_t i = 0; i < 8;) {
    std::size_t j = i;
    while (j < 8 && groups[j] == 0) ++j;
    // The strict comparison keeps the first of two equally long runs. Groups 0:0:1:0:0:0:0:1 give
    // start 3 and length 4, so the text is "0:0:1::1".
    if (j - i > runLength && j - i >= 2) {
      runStart = i;
      runLength = j - i;
    }
    i = j == i ? i + 1 : j;
  }
  std::string text;
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == runStart) {
      text += "::";
      // The loop's own increment takes the last step: a run at 3 of length 4 sets i to 6, and
      // group 7 comes next.
      i += runLength - 1;
      continue;
    }
    // After "::" no further colon is added, and a leading group gets none.
    if (!text.empty() && !text.ends_with(':')) text += ':';
    text += hexGroup(groups[i]);
  }
  return text;
}

std::optional<std::string> addressText(std::string_view hex) {
  if (hex.size() == 8) {
    const auto bytes = addressBytes<4>(hex);
    if (bytes) return ipv4Text(bytes->data());
  } else if (const auto bytes = addressBytes<16>(hex)) {
    std::string text = "[";
    text += ipv6Text(*bytes);
    return text += ']';
  }
  return std::nullopt;
}

// "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000  0 4242 ..."
std::optional<KernelListener> listener(std::string_view line) {
  const std::vector<std::string_view> fields = base::splitFields(line);
  // The inode is field 9, so a shorter row can't be indexed.
  if (fields.size() < 10 || fields[3] != kListenState) return std::nullopt;
  const std::size_t colon = fields[1].find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::optional<std::string> address = addressText(fields[1].substr(0, colon));
  const auto port = parseNumber<std::uint16_t>(fields[1].substr(colon + 1), 16);
  const auto inode = parseNumber<std::uint64_t>(fields[9], 10);
  if (!address || !port || *port == 0 || !inode) return std::nullopt;
  return KernelListener{std::move(*address), *port, *inode};
}

}  // namespace

std::vector<KernelListener> parseProcNetTcp(std::string_view text) {
  std::vector<KernelListener> listeners;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    if (std::optional<KernelListener> found = listener(text.substr(0, lf))) {
      listeners.push_back(std::move(*found));
    }
    // Without a final newline the rest of the text is the last line; removing all of it ends the
    // loop.
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
  }
  return listeners;
}

}  // namespace tarnview::collectors
