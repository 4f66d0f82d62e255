#include "platform/linux/login_records_linux.h"

#include <utmpx.h>

#include <cstring>

namespace tarnview::platform {
namespace {

// The fields are fixed-size arrays that are NUL-terminated only when shorter than the array.
template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

std::vector<LoginRecord> userLoginRecords() {
  std::vector<LoginRecord> records;
  ::setutxent();
  while (const utmpx* entry = ::getutxent()) {
    if (entry->ut_type != USER_PROCESS) continue;
    records.push_back(
        {fieldText(entry->ut_user), fieldText(entry->ut_line), fieldText(entry->ut_host)});
  }
  ::endutxent();
  return records;
}

}  // namespace tarnview::platform
