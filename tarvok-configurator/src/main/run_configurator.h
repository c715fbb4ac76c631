#pragma once

namespace tarvok {

// The program: decides the theme, describes the window and runs the window
// shell until the window is closed. The exit status of the process.
int run_configurator();

}  // namespace tarvok
