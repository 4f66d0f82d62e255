#include "collectors/process/proc_maps.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

TEST(MappedFilePaths, KeepsFileBackedPathsOnceInOrder) {
  // Real files pad the path column further; any run of spaces separates it.
  const std::string maps =
      "55d0c0a00000-55d0c0a28000 r--p 00000000 08:01 1835143   /usr/bin/python3.11\n"
      "55d0c0a28000-55d0c0c3f000 r-xp 00028000 08:01 1835143   /usr/bin/python3.11\n"
      "55d0c1e5e000-55d0c1f6b000 rw-p 00000000 00:00 0         [heap]\n"
      "7f3a5c000000-7f3a5c021000 rw-p 00000000 00:00 0 \n"
      "7f3a5d200000-7f3a5d21a000 r-xp 00000000 08:01 2097317   /tmp/my models/libllama.so\n"
      "7f3a5d400000-7f3a5d401000 r--p 00000000 08:01 2097318   /opt/x/libggml.so (deleted)\n"
      "7f3a5d600000-7f3a5d601000 r--p 00000000 08:01 2097317   /tmp/my models/libllama.so\n"
      "7ffd1c1f0000-7ffd1c1f2000 r-xp 00000000 00:00 0         [vdso]\n"
      "7f3a5d800000-7f3a5d801000 r--s 00000000 00:05 4         [uprobes]\n"
      "truncated line\n";
  EXPECT_EQ(mappedFilePaths(maps),
            (std::vector<std::string>{"/usr/bin/python3.11", "/tmp/my models/libllama.so",
                                      "/opt/x/libggml.so (deleted)"}));
  EXPECT_TRUE(mappedFilePaths("").empty());
}

}  // namespace
}  // namespace tarnview::collectors
