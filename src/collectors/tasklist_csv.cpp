/*
 * Turns the CSV output of tasklist into a map from process id to program name, taking the name
 * from the first column and the id from the second.
 */
#include "collectors/tasklist_csv.h"

#include "base/csv.h"
#include "base/decimal.h"

namespace tarnview::collectors {
namespace {

void dropSuffix(std::string& name, std::string_view suffix) {
  if (name.ends_with(suffix)) name.erase(name.size() - suffix.size());
}

}  // namespace

ProcessNames parseTasklistNames(std::string_view csv) {
  ProcessNames names;
  const base::Result<std::vector<base::CsvRecord>> records = base::parseCsv(csv);
  // Text that does not parse as CSV gives an empty map, not an error.
  if (!records) return names;
  for (const base::CsvRecord& record : *records) {
    if (record.size() < 2) continue;
    const std::optional<std::int64_t> pid = base::parseDecimal(record[1]);
    // Rows whose second field is no number are skipped, which also drops a header row.
    if (!pid) continue;
    std::string name = record[0];
    // Only these two spellings are removed, so "cmd.exe" becomes "cmd" while "cmd.Exe" stays as it
    // is.
    dropSuffix(name, ".exe");
    dropSuffix(name, ".EXE");
    // A later row with the same id replaces the earlier name.
    names[*pid] = std::move(name);
  }
  return names;
}

}  // namespace tarnview::collectors
