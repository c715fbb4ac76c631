/*
 * Returns current_environment() unchanged as the environment for started programs.
 */
#include "platform/start_environment.h"

#include "platform/child_process.h"

namespace tarvok {

std::optional<std::vector<std::string>> start_environment() { return current_environment(); }

}  // namespace tarvok
