#include "collectors/process/process_parameters.h"

#include <array>

#include "base/unicode/utf16.h"

namespace tarnview::collectors {
namespace {

// Length and MaximumLength (16 bits each, in bytes), padding, then Buffer.
constexpr std::size_t kUnicodeStringSize = 16;

}  // namespace

std::string commandLineFromParameters(const RemoteRead& read, std::uint64_t peb) {
  std::array<unsigned char, 8> pointer{};
  if (!read(peb + kPebProcessParameters, pointer.data(), pointer.size())) return "";
  const std::uint64_t parameters = loadLittleEndian(pointer.data(), pointer.size());
  std::array<unsigned char, kUnicodeStringSize> commandLine{};
  if (parameters == 0 ||
      !read(parameters + kParametersCommandLine, commandLine.data(), commandLine.size())) {
    return "";
  }
  // An odd last byte is no part of a code unit.
  const std::size_t length = loadLittleEndian(commandLine.data(), 2) & ~std::uint64_t{1};
  std::string units(length, '\0');
  if (length == 0 ||
      !read(loadLittleEndian(&commandLine[kUnicodeStringBuffer], 8), units.data(), units.size())) {
    return "";
  }
  return base::utf16::toUtf8(units);
}

}  // namespace tarnview::collectors
