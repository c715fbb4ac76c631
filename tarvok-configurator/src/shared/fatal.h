#pragma once

#include <string_view>

namespace tarvok {

// Ends the whole process at once for a fault that should not happen: the
// message goes to standard error and the process aborts; nothing is cleaned
// up or unwound.
[[noreturn]] void fatal_fault(std::string_view message);

}  // namespace tarvok
