#pragma once

#include "app/configurator_app.h"
#include "gui/gui_context.h"
#include "shared/shared_state.h"

namespace tarvok {

// The content of the bottom panel: one row with the busy spinner (only while
// a worker runs) and the status text on one line.
void draw_status_bar(const ConfiguratorApp& app, GuiContext& ctx, const SharedState& state);

// The spinner's side for an interaction height.
[[nodiscard]] constexpr float status_spinner_side(float interaction_height) { return 0.75F * interaction_height; }

}  // namespace tarvok
