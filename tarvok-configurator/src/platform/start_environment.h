#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvok {

// The environment for the programs the window starts for the user (the URL
// opener, file dialogs), taken at start-up before the program sets anything
// for itself: "NAME=value" entries. On Linux the process's environment as it
// is now; on Windows none, as the system's opener is not started as a child.
std::optional<std::vector<std::string>> start_environment();

}  // namespace tarvok
