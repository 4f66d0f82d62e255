/*
 * Recognises cloud placeholders by file attributes; either of two bits is enough.
 */
#include "collectors/disk/placeholder.h"

namespace tarnview::collectors {

bool IsPlaceholder(const platform::FileInfo& info) {
  return (info.attributes & (kFileAttributeOffline | kFileAttributeRecallOnDataAccess)) != 0;
}

}  // namespace tarnview::collectors
