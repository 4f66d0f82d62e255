# Writes a C++ source that holds the bytes of INPUT and returns them from NAMESPACE::FUNCTION,
# declared in HEADER. Run with cmake -P so that an edit of INPUT regenerates OUTPUT.
foreach(var INPUT OUTPUT HEADER NAMESPACE FUNCTION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_text.cmake: ${var} is not set")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n  " bytes "${bytes}")

file(CONFIGURE OUTPUT "${OUTPUT}" @ONLY CONTENT [[
// Generated from @INPUT@ at build time; do not edit.
#include "@HEADER@"

namespace @NAMESPACE@ {
namespace {
// The trailing zero keeps the array non-empty for an empty input; it is not part of the text.
constexpr unsigned char kBytes[] = {
  @bytes@0x00};
}  // namespace

std::string_view @FUNCTION@() {
  return {reinterpret_cast<const char*>(kBytes), sizeof kBytes - 1};
}

}  // namespace @NAMESPACE@
]])
