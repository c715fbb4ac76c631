#pragma once

#include <memory>

#include "app/configurator_app.h"
#include "gui/gui_context.h"
#include "gui/shell_app.h"

namespace tarvok {

// The application creator that the window shell calls once, before the
// first frame: installs the PNG image loader, replaces the toolkit's default
// style by the program's own style of the same mode, sets the text sizes,
// makes the application object with the status "Initializing..." and starts
// the first device search on it.
std::unique_ptr<ShellApp> create_app(GuiContext& ctx);

// The program's text sizes (small 11.5, body 15, monospace 13.5, button 15,
// heading 18 points), as create_app sets them.
void set_text_sizes(GuiContext& ctx);

// The application object as create_app makes it, before the search starts:
// the default object whose shared state is replaced by one with no devices
// and the status "Initializing..." (the default's handle is released).
std::unique_ptr<ConfiguratorApp> make_initial_app();

}  // namespace tarvok
