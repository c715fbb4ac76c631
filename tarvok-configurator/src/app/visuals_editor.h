#pragma once

#include "gui/gui_context.h"
#include "theme/visuals.h"

namespace tarvok {

// Widgets for every field of `visuals`; true when one of them changed it in
// this frame.
bool edit_visuals(Visuals& visuals);

// The editor over the context's current visual style: an edit takes effect at
// once, for everything drawn after it.
void visuals_editor(GuiContext& ctx);

}  // namespace tarvok
