// Loads the libraries named by its arguments, prints "loaded", and keeps them loaded until
// killed: a process holding inference libraries, as an interpreter or an app running a model does.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  for (int i = 1; i < argc; ++i) {
    if (LoadLibraryW(argv[i]) == nullptr) {
      std::fprintf(stderr, "library_holder: cannot load %ls: error %lu\n", argv[i], GetLastError());
      return 1;
    }
  }
  std::printf("loaded\n");
  std::fflush(stdout);
  Sleep(INFINITE);
  return 0;
}
