/*
 * Returns no environment at all: std::nullopt on every call.
 */
#include "platform/start_environment.h"

namespace tarvok {

std::optional<std::vector<std::string>> start_environment() { return std::nullopt; }

}  // namespace tarvok
