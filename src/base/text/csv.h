#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tarnview::base {

using CsvRecord = std::vector<std::string>;

// The records of RFC 4180 text: fields separated by commas, optionally enclosed in double
// quotes, where a doubled quote stands for one and line ends may occur; lines end in CR LF or
// LF; records may have any number of fields; empty lines are skipped. A quote inside an
// unquoted field, or a quoted field that is not closed or is followed by anything but a comma
// or the line end, is an error naming its line.
Result<std::vector<CsvRecord>> parseCsv(std::string_view text);

}  // namespace tarnview::base
