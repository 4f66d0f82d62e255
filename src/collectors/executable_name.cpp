/*
 * Strips executable endings by shortening the view, so the result points into the caller's text
 * and must not outlive it.
 */
#include "collectors/executable_name.h"

namespace tarnview::collectors {

std::string_view withoutLowerCaseExeEnding(std::string_view name) {
  if (name.ends_with(".exe")) name.remove_suffix(4);
  return name;
}

std::string_view withoutExeEndings(std::string_view name) {
  name = withoutLowerCaseExeEnding(name);
  if (name.ends_with(".EXE")) name.remove_suffix(4);
  return name;
}

}  // namespace tarnview::collectors
