/*
 * Keeps a test's policy as a JSON file in a temporary directory. The setters change a map in
 * memory and then write the whole file anew, so the file appears with the first value. Reading
 * goes the other way: has() looks at the file and not at the map, and so notices when the code
 * under test has removed or changed it.
 */
#include <gtest/gtest.h>

#include <map>
#include <variant>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "platform/files/path.h"
#include "platform/files/whole_file.h"
#include "testsupport/scratch_policy.h"
#include "testsupport/temp_dir.h"

namespace tarnview::testsupport {

using Entry = std::variant<std::string, std::uint64_t, std::vector<std::string>>;

struct ScratchPolicy::Storage {
  tarnview::testsupport::TempDir dir;
  // The source for each write: whatever else changed the file in between is lost at the next
  // setter call.
  std::map<std::string, Entry> values;

  // The whole file again, as an administrator would write it.
  void write(const std::string& path) const {
    base::json::Writer writer(base::json::Style::Indented);
    writer.beginObject();
    for (const auto& [name, value] : values) {
      writer.key(name);
      if (const auto* text = std::get_if<std::string>(&value)) {
        writer.string(*text);
      } else if (const auto* number = std::get_if<std::uint64_t>(&value)) {
        // Written as bare digits, which keeps the full 64-bit range and makes it a JSON number,
        // not a string.
        writer.raw(std::to_string(*number));
      } else {
        writer.beginArray();
        for (const std::string& item : std::get<std::vector<std::string>>(value)) {
          writer.string(item);
        }
        writer.endArray();
      }
    }
    writer.endObject();
    base::Status written =
        platform::writeFile(path, writer.finish().value_or("<unwritable>"), 0644);
    // Records a failure without stopping the test, so the setter returns normally even when
    // nothing was written.
    if (!written) ADD_FAILURE() << written.error().text();
  }
};

// The directory comes into being with Storage, which the path is then built from; the file itself
// is not created here.
ScratchPolicy::ScratchPolicy() : storage_(std::make_unique<Storage>()) {
  location_ = platform::joinPath(storage_->dir.path(), "policy.json");
}

// Defined here because unique_ptr needs the complete Storage type to delete it.
ScratchPolicy::~ScratchPolicy() = default;

void ScratchPolicy::setText(const std::string& name, const std::string& value) {
  // Replaces an earlier value of the same name, even one of another type.
  storage_->values[name] = value;
  storage_->write(location_);
}

void ScratchPolicy::setInteger(const std::string& name, std::uint64_t value) {
  storage_->values[name] = value;
  storage_->write(location_);
}

void ScratchPolicy::setTexts(const std::string& name, const std::vector<std::string>& values) {
  storage_->values[name] = values;
  storage_->write(location_);
}

bool ScratchPolicy::has(const std::string& name) const {
  auto text = platform::readFile(location_);
  if (!text) return false;
  auto document = base::json::decodeObject(*text);
  return document && document->find(name) != nullptr;
}

}  // namespace tarnview::testsupport
