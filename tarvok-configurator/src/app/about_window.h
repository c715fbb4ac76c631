#pragma once

#include "gui/gui_context.h"

namespace tarvok {

// The contents of the "About" window: the program, its build and its maker.
// "OK" clears `show_about`.
void about_contents(GuiContext& ctx, bool& show_about);

}  // namespace tarvok
