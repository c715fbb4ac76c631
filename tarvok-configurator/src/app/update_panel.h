#pragma once

#include "app/configurator_app.h"
#include "gui/gui_context.h"
#include "shared/shared_state.h"
#include "shared/update_log.h"

namespace tarvok {

// The content of the central panel: device choice, picture, firmware row,
// the "Update" button and the log.
void draw_update_panel(ConfiguratorApp& app, GuiContext& ctx, const SharedState& state);
void draw_device_group(ConfiguratorApp& app, GuiContext& ctx, const SharedState& state, bool enabled);
void draw_device_row(ConfiguratorApp& app, GuiContext& ctx, const SharedState& state);
void draw_device_choices(ConfiguratorApp& app, GuiContext& ctx, const SharedState& state);
// The update condition: idle, a device chosen and an update file chosen.
[[nodiscard]] bool update_condition(const ConfiguratorApp& app);
// The action of the "Update" button.
void start_update(ConfiguratorApp& app);
void draw_log_area(GuiContext& ctx, const UpdateLog& update_log);

}  // namespace tarvok
