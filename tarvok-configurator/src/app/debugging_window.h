#pragma once

#include "app/configurator_app.h"
#include "gui/gui_context.h"

namespace tarvok {

// The body of the "Debugging" window.
void debugging_contents(GuiContext& ctx, ConfiguratorApp& app);
// Chooses among the program's two styles and the toolkit's two defaults.
void style_chooser(GuiContext& ctx);
// "Start Countdown task".
void countdown_button(ConfiguratorApp& app);

}  // namespace tarvok
