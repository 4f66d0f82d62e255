#pragma once

#include <string_view>

#include "collectors/network/listening_socket.h"

namespace tarnview::collectors {

// Image names without ".exe" by process id, from the output of "tasklist /FO CSV /NH". Rows
// whose second field is not a decimal number are skipped; a later row for an id wins. Text that
// is not valid CSV anywhere gives no names at all.
ProcessNames parseTasklistNames(std::string_view csv);

}  // namespace tarnview::collectors
