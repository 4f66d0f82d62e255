#pragma once

#include <string_view>
#include <utility>

#include "base/error.h"

namespace tarnview::collectors {

// Logs "<inventory> inventory unavailable: <interfaces' error>; <tools' error>".
void logInventoryUnavailable(std::string_view inventory, const base::Error& interfaces,
                             std::string_view tools);

// An inventory from the system's own interfaces, or from its tools when the interfaces fail as
// a whole. When the tools give nothing either, the log says why, so that a scan never reports
// an empty list in silence.
template <class Inventory, class Interfaces, class Tools>
Inventory fromInterfacesOrTools(std::string_view inventory, Interfaces interfaces, Tools tools) {
  base::Result<Inventory> native = interfaces();
  if (native) return std::move(*native);
  base::Result<Inventory> fallback = tools();
  if (fallback && !fallback->empty()) return std::move(*fallback);
  logInventoryUnavailable(inventory, native.error(),
                          fallback ? std::string_view("the tools listed nothing")
                                   : std::string_view(fallback.error().text()));
  return Inventory();
}

}  // namespace tarnview::collectors
