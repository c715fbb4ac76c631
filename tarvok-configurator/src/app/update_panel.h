#pragma once

#include "app/configurator_app.h"
#include "gui/gui_context.h"
#include "shared/shared_state.h"
#include "shared/update_log.h"

namespace tarvok {

// Identity of the device combo box (no visible label of its own).
inline constexpr const char* DEVICE_COMBO_ID = "##selected_device";
// Identity of the log's scroll area.
inline constexpr const char* LOG_AREA_ID = "update_log";
inline constexpr const char* DEVICE_PICTURE_URI = "bytes://../res/tarvok-image-front.png";
inline constexpr float DEVICE_PICTURE_MAX_WIDTH = 256.0F;
inline constexpr float PROGRESS_BAR_MIN_WIDTH = 96.0F;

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

// The progress bar of the log: as wide as the area (at least 96 points), as
// high as an interactive widget, with semicircular ends and the text left-aligned.
void progress_bar(GuiContext& ctx, const Progress& progress);
// Width of the bar's filled part: the fraction (limited to 0 to 1) of the
// bar's width, but at least as wide as the bar is high.
[[nodiscard]] float progress_fill_width(float fraction, float bar_width, float bar_height);

}  // namespace tarvok
