/*
 * Links an error to its cause; wrap has to copy the cause's text before it hands the cause over by
 * move.
 */
#include "base/error.h"

namespace tarnview::base {

Error Error::wrap(std::string_view context, Error cause) {
  std::string text(context);
  text += ": ";
  text += cause.text();
  return withCause(std::move(text), std::move(cause));
}

Error Error::withCause(std::string text, Error cause) {
  Error e(std::move(text));
  e.cause_ = std::make_shared<const Error>(std::move(cause));
  return e;
}

}  // namespace tarnview::base
