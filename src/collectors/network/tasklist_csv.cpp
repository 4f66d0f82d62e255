/*
 * Maps process ids to image names from a CSV process listing. The whole text is parsed before the
 * first row is used, so one malformed row leaves the map empty.
 */
#include "collectors/network/tasklist_csv.h"

#include "base/text/csv.h"
#include "base/text/decimal.h"
#include "collectors/executable_name.h"

namespace tarnview::collectors {

ProcessNames parseTasklistNames(std::string_view csv) {
  ProcessNames names;
  const base::Result<std::vector<base::CsvRecord>> records = base::parseCsv(csv);
  if (!records) return names;
  for (const base::CsvRecord& record : *records) {
    if (record.size() < 2) continue;
    const std::optional<std::int64_t> pid = base::parseDecimal(record[1]);
    if (!pid) continue;
    names[*pid] = std::string(withoutExeEndings(record[0]));
  }
  return names;
}

}  // namespace tarnview::collectors
