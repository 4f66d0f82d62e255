/*
 * Holds the logging that fromInterfacesOrTools needs outside its template, so that files including
 * the header do not depend on the process logger.
 */
#include "collectors/interfaces_or_tools.h"

#include <string>

#include "platform/output/process_logger.h"

namespace tarnview::collectors {

void logInventoryUnavailable(std::string_view inventory, const base::Error& interfaces,
                             std::string_view tools) {
  platform::processLogger().log(std::string(inventory) + " inventory unavailable: " +
                                interfaces.text() + "; " + std::string(tools));
}

}  // namespace tarnview::collectors
