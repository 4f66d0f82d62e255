// The processes hostile_bench starts. It copies this program under the name a fixture needs
// ("python3", "python"), since the kernel names a process after the file it executes. Each mode
// gets ready, writes one line to standard output and then waits to be killed:
//   hostile_fixture idle [padding ...]   "ready" (the padding only makes the command line long)
//   hostile_fixture map FILE COUNT       maps FILE COUNT times; "ready <lines in its own maps>"
//   hostile_fixture hold LIBRARY         loads LIBRARY; "ready"
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void waitForTheEnd() {
  for (;;) ::pause();
}

// Lines of /proc/self/maps, read in pieces: with long paths the text runs to tens of MB.
long mapsLines() {
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  static char buffer[1 << 16];
  long lines = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) lines += buffer[i] == '\n';
  }
  ::close(fd);
  return lines;
}

// The same page of the file at COUNT places. Neighbouring mappings both start at offset 0 and
// alternate their protection, so the kernel keeps each as a mapping of its own.
int mapFile(const char* path, long count) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(path);
    return 1;
  }
  const long page = ::sysconf(_SC_PAGESIZE);
  for (long i = 0; i < count; ++i) {
    const int protection = i % 2 == 0 ? PROT_READ : PROT_READ | PROT_EXEC;
    if (::mmap(nullptr, page, protection, MAP_PRIVATE, fd, 0) == MAP_FAILED) {
      std::fprintf(stderr, "hostile_fixture: mapping %ld of %ld: %s\n", i + 1, count,
                   std::strerror(errno));
      return 1;
    }
  }
  ::close(fd);
  std::printf("ready %ld\n", mapsLines());
  std::fflush(stdout);
  waitForTheEnd();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "idle") == 0) {
    std::printf("ready\n");
    std::fflush(stdout);
    waitForTheEnd();
  }
  if (argc == 4 && std::strcmp(argv[1], "map") == 0) return mapFile(argv[2], std::atol(argv[3]));
  if (argc == 3 && std::strcmp(argv[1], "hold") == 0) {
    if (::dlopen(argv[2], RTLD_NOW) == nullptr) {
      std::fprintf(stderr, "hostile_fixture: %s\n", ::dlerror());
      return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    waitForTheEnd();
  }
  std::fprintf(stderr,
               "usage: hostile_fixture idle [padding ...] | map FILE COUNT | hold LIBRARY\n");
  return 2;
}
