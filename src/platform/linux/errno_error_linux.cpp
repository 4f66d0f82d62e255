/*
 * Joins the caller's context and the text that std::generic_category gives for a POSIX error
 * number into one error.
 */
#include "platform/linux/errno_error_linux.h"

#include <string>
#include <system_error>

namespace tarnview::platform {

base::Error errnoError(std::string_view context, int code) {
  std::string text(context);
  text += ": ";
  text += std::generic_category().message(code);
  return base::Error(std::move(text));
}

}  // namespace tarnview::platform
