#include "collectors/process/module_listing.h"
#include "collectors/process/proc_maps.h"
#include "platform/files/open_file.h"

namespace tarnview::collectors {
namespace {

// The bytes of /proc/<pid>/maps read of one process. The largest real programs (a browser, Python
// with CUDA libraries) map a few thousand lines of about 130 bytes, well under a megabyte; a user
// can make the kernel write a map of hundreds of megabytes, of which this much is read.
constexpr std::size_t kMapBytesPerProcess = 4 << 20;
constexpr std::size_t kMapPiece = 64 << 10;

// The kernel lists every mapped file of a process; the shared objects are among them. Read in
// pieces, so that memory stays bounded, and the share of time checked between pieces.
std::optional<std::vector<std::string>> mappedFilesOf(int64_t pid, LookSchedule::TimePoint share,
                                                      const LookSchedule& schedule, bool& cut) {
  base::Result<platform::File> maps =
      platform::File::open("/proc/" + std::to_string(pid) + "/maps", platform::OpenMode::Read);
  if (!maps) return std::nullopt;
  MappedFiles files(kModulesPerProcess, kModulePathBytesPerProcess);
  std::size_t read = 0;
  for (;;) {
    if (files.full() || read >= kMapBytesPerProcess || schedule.now() >= share) {
      cut = true;
      break;
    }
    const base::Result<std::string> piece = maps->readUpTo(kMapPiece);
    if (!piece) return std::nullopt;
    if (piece->empty()) break;
    read += piece->size();
    files.add(*piece);
  }
  files.finish();
  cut = cut || files.full();
  return files.take();
}

}  // namespace

ModuleListing listModules(const std::vector<int64_t>& pids, LookSchedule& schedule) {
  ModuleListing listing;
  std::size_t kept = 0;
  for (const int64_t pid : pids) {
    if (kept >= kModulePathBytes) break;
    const std::optional<LookSchedule::TimePoint> share = schedule.nextShare();
    if (!share) break;
    ++listing.lookedInto;
    bool cut = false;
    std::optional<std::vector<std::string>> paths = mappedFilesOf(pid, *share, schedule, cut);
    if (cut) listing.cut.push_back(pid);
    if (!paths || paths->empty()) continue;
    for (const std::string& path : *paths) kept += path.size();
    listing.modules[pid] = std::move(*paths);
  }
  return listing;
}

}  // namespace tarnview::collectors
