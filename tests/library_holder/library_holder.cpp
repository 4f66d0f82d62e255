// Loads the library named by its first argument, prints "loaded", and keeps it loaded until
// killed: a process holding an inference library, as an interpreter running a model does.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  if (LoadLibraryW(argv[1]) == nullptr) {
    std::fprintf(stderr, "library_holder: cannot load %ls: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  std::printf("loaded\n");
  std::fflush(stdout);
  Sleep(INFINITE);
  return 0;
}
