/*
 * Checks which lines of a process's map yield a path, that cutting the text into pieces changes
 * nothing, and what is kept once a bound is reached.
 */
#include "collectors/process/proc_maps.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

// The heap, the vdso and the nameless mapping fall out by inode 0, "[uprobes]" has an inode but no
// leading slash, and the truncated line runs out of fields. The library mapped at two addresses
// counts once. The " (deleted)" mark stays part of the path here, unlike in executablePathOf.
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

TEST(MappedFiles, PiecesOfAnySizeGiveTheWholeTextsPaths) {
  const std::string maps =
      "7f3a5d200000-7f3a5d21a000 r-xp 00000000 08:01 2097317   /tmp/my models/libllama.so\n"
      "7f3a5d400000-7f3a5d401000 r--p 00000000 00:00 0\n"
      "7f3a5d600000-7f3a5d601000 r--p 00000000 08:01 2097318   /usr/lib/libc.so.6";
  const std::vector<std::string> whole{"/tmp/my models/libllama.so", "/usr/lib/libc.so.6"};
  // Piece sizes from one byte up to the whole text put cuts inside fields, inside the path with a
  // space, and next to line feeds. The text ends without a line feed, so its last path appears
  // only through finish.
  for (std::size_t piece = 1; piece <= maps.size(); ++piece) {
    MappedFiles files(10, 1000);
    // substr shortens the last piece to what is left. Each piece is a temporary that ends with the
    // statement, so the collector must not keep a view of it.
    for (std::size_t at = 0; at < maps.size(); at += piece) files.add(maps.substr(at, piece));
    files.finish();
    EXPECT_EQ(files.paths(), whole) << "pieces of " << piece;
    EXPECT_FALSE(files.full());
  }
}

TEST(MappedFiles, KeepsTheFirstPathsWithinTheBoundsAndSaysSo) {
  std::string maps;
  for (const char* path : {"/a/1.so", "/a/2.so", "/a/1.so", "/a/3.so", "/a/2.so"}) {
    // The inode is the same on every line, so the path alone tells the files apart.
    maps += "7f3a5d200000-7f3a5d21a000 r-xp 00000000 08:01 17   " + std::string(path) + "\n";
  }
  // Each path is 7 bytes. With room for three, the repeat of "/a/2.so" after the third does not
  // count as full; with room for two, "/a/3.so" does. In 13 bytes only one path fits, as two need
  // 14. With room for none, the first path already sets full.
  const struct {
    std::size_t maxPaths;
    std::size_t maxBytes;
    std::vector<std::string> want;
    bool full;
  } cases[] = {
      {3, 100, {"/a/1.so", "/a/2.so", "/a/3.so"}, false},
      {2, 100, {"/a/1.so", "/a/2.so"}, true},
      {3, 13, {"/a/1.so"}, true},
      {0, 100, {}, true},
  };
  for (const auto& c : cases) {
    MappedFiles files(c.maxPaths, c.maxBytes);
    files.add(maps);
    files.finish();
    EXPECT_EQ(files.paths(), c.want) << c.maxPaths << " paths, " << c.maxBytes << " bytes";
    EXPECT_EQ(files.full(), c.full) << c.maxPaths << " paths, " << c.maxBytes << " bytes";
  }
}

}  // namespace
}  // namespace tarnview::collectors
