#include "base/text/csv.h"

namespace tarnview::base {
namespace {

// Reads the text line by line, each line with its LF, a CR before the LF dropped.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : rest_(text) {}

  bool done() const { return rest_.empty(); }
  int number() const { return number_; }

  std::string next() {
    const std::size_t lf = rest_.find('\n');
    const std::size_t length = lf == std::string_view::npos ? rest_.size() : lf + 1;
    std::string line(rest_.substr(0, length));
    rest_.remove_prefix(length);
    ++number_;
    if (line.size() >= 2 && line.ends_with("\r\n")) {
      line.erase(line.size() - 2, 1);
    } else if (!line.empty() && line.back() == '\r' && rest_.empty()) {
      line.pop_back();
    }
    return line;
  }

 private:
  std::string_view rest_;
  int number_ = 0;
};

Error syntaxError(int line, const char* what) {
  return Error("csv line " + std::to_string(line) + ": " + what);
}

bool isLineEnd(std::string_view line, std::size_t at) {
  return at == line.size() || (at + 1 == line.size() && line[at] == '\n');
}

// A quoted field starting after its opening quote at `at` of line; may read further lines.
// Leaves `at` on what follows the closing quote.
Result<std::string> quotedField(LineReader& lines, std::string& line, std::size_t& at) {
  std::string field;
  const int firstLine = lines.number();
  for (;;) {
    const std::size_t quote = line.find('"', at);
    if (quote == std::string::npos) {
      field += line.substr(at);
      if (lines.done()) return fail(syntaxError(firstLine, "quoted field is not closed"));
      line = lines.next();
      at = 0;
      continue;
    }
    field += line.substr(at, quote - at);
    at = quote + 1;
    if (at < line.size() && line[at] == '"') {
      field += '"';
      ++at;
    } else if (at < line.size() && line[at] == ',') {
      return field;
    } else if (isLineEnd(line, at)) {
      return field;
    } else {
      return fail(syntaxError(lines.number(), "extraneous \" after quoted field"));
    }
  }
}

Result<CsvRecord> record(LineReader& lines, std::string line) {
  CsvRecord fields;
  std::size_t at = 0;
  for (;;) {
    if (at < line.size() && line[at] == '"') {
      ++at;
      Result<std::string> field = quotedField(lines, line, at);
      if (!field) return fail(field.error());
      fields.push_back(std::move(*field));
    } else {
      std::size_t end = line.find(',', at);
      if (end == std::string::npos) end = line.size() - (line.ends_with('\n') ? 1 : 0);
      const std::string field = line.substr(at, end - at);
      if (field.find('"') != std::string::npos) {
        return fail(syntaxError(lines.number(), "bare \" in unquoted field"));
      }
      fields.push_back(field);
      at = end;
    }
    if (isLineEnd(line, at)) return fields;
    ++at;  // the comma
  }
}

}  // namespace

Result<std::vector<CsvRecord>> parseCsv(std::string_view text) {
  std::vector<CsvRecord> records;
  LineReader lines(text);
  while (!lines.done()) {
    std::string line = lines.next();
    if (line.empty() || line == "\n") continue;
    Result<CsvRecord> fields = record(lines, std::move(line));
    if (!fields) return fail(fields.error());
    records.push_back(std::move(*fields));
  }
  return records;
}

}  // namespace tarnview::base
