/*
 * Splits the table into lines and the lines into fields, and keeps a line only when its state is
 * 0A and its address, port and inode can all be read. Both tables take the same path; the length
 * of the hexadecimal address tells the families apart. A line that fails at some step, such as the
 * heading, is dropped and reading goes on with the next.
 */
#include "collectors/network/proc_net_tcp.h"

#include <array>
#include <charconv>
#include <cstring>
#include <optional>

#include "base/ip/ip_text.h"
#include "base/text/text_fields.h"

namespace tarnview::collectors {
namespace {

constexpr std::string_view kListenState = "0A";

// Accepts the text only as a whole: from_chars stops at the first character that does not fit, so
// the end is compared too. A value too large for T is an error, so five digits such as 1F900 are
// no 16-bit port.
template <class T>
std::optional<T> parseNumber(std::string_view text, int base) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The kernel writes each 32-bit word of the address as a number in host byte order.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> addressBytes(std::string_view hex) {
  if (hex.size() != N * 2) return std::nullopt;
  std::array<std::uint8_t, N> bytes{};
  for (std::size_t word = 0; word < N / 4; ++word) {
    const std::optional<std::uint32_t> value =
        parseNumber<std::uint32_t>(hex.substr(word * 8, 8), 16);
    if (!value) return std::nullopt;
    // Copying the number's own memory restores the address bytes. On a little-endian machine
    // 0100007F is stored as 7F 00 00 01, which is 127.0.0.1.
    std::memcpy(bytes.data() + word * 4, &*value, 4);
  }
  return bytes;
}

std::optional<std::string> addressText(std::string_view hex) {
  if (hex.size() == 8) {
    const auto bytes = addressBytes<4>(hex);
    if (bytes) return base::ipv4Text(*bytes);
  } else if (const auto bytes = addressBytes<16>(hex)) {
    std::string text = "[";
    text += base::ipv6Text(*bytes);
    return text += ']';
  }
  return std::nullopt;
}

// "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000  0 4242 ..."
std::optional<KernelListener> listener(std::string_view line) {
  const std::vector<std::string_view> fields = base::splitFields(line);
  // The inode is the tenth field, so ten must exist before index 9 is read.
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
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
  }
  return listeners;
}

}  // namespace tarnview::collectors
