/*
 * Answers from a single attribute query, which describes a link itself and not its target.
 */
#include <windows.h>

#include "platform/plain_directory.h"
#include "platform/utf16_windows.h"

namespace tarnview::platform {

bool isPlainDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(toUtf16(path).c_str());
  // Junctions and links to directories carry the directory bit too; the reparse bit tells them
  // apart.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

}  // namespace tarnview::platform
