#pragma once

#include <limits>
#include <optional>
#include <string_view>

#include "gui/gui_context.h"
#include "text/color32.h"
#include "theme/visuals.h"

struct ImVec4;

namespace tarvok {

// Small widgets shared by the program's panels and windows, drawn with Dear
// ImGui. Every text they draw is reported to the item-hook listener of the
// context (gui/item_hooks.h), so that tests can see it; Dear ImGui reports
// none of its plain texts itself.
//
// All of them draw the text literally: "##" and "%" in it have no special
// meaning.

// How a label is drawn.
struct LabelLook {
    std::optional<Color32> color;  // none: the style's normal text colour
    TextStyle style = TextStyle::Body;
    bool italic = false;
    // Break lines at the available width: at spaces, and inside a word only
    // when the word alone is wider (gui/wrapped_text.h).
    bool wrap = false;
};

// A label of the given look. `ctx` supplies the fonts of the text styles.
void styled_label(GuiContext& ctx, std::string_view text, const LabelLook& look);

// A plain label in the current font and the style's text colour, on one line
// per line break of `text` (no wrapping).
void label(std::string_view text);
// The same in `color`.
void label_colored(std::string_view text, Color32 color);
// A label broken into lines at the available width, in `color` when given;
// only the lines within the window's clip rectangle are drawn.
void wrapped_label(std::string_view text, std::optional<Color32> color = std::nullopt);
// A label in the italic body font.
void italic_label(GuiContext& ctx, std::string_view text);
// A label in the heading text style.
void heading(GuiContext& ctx, std::string_view text);

// Vertical space of `points` below the previous item, on top of the usual
// item spacing.
void add_space(float points);

// Dear ImGui's straight-alpha form of one of our premultiplied colours.
ImVec4 imgui_color(Color32 color);

// An animated spinner, a square of side `size`. It asks for another frame
// every time it is drawn (ctx.request_repaint()), so that it keeps turning.
void spinner(GuiContext& ctx, float size);

struct LinkResponse {
    bool hovered = false;
    bool clicked = false;  // primary button or keyboard activation
    bool middle_clicked = false;
};
// A hyperlink: `text` in the style's hyperlink colour, underlined while
// hovered, with the pointing-hand cursor. A primary click opens `url` in a
// new tab when Shift, Ctrl or Alt is held, else in place; a middle click
// opens it in a new tab (ctx.open_url).
LinkResponse hyperlink(GuiContext& ctx, std::string_view text, std::string_view url);

struct ImageOptions {
    // The box the image is fitted into, as fractions of the available width
    // and height.
    Vec2 fit_fraction{1.0F, 1.0F};
    // Upper bounds of the drawn size; unbounded by default.
    Vec2 max_size{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    // Scale uniformly (true) or stretch to the box (false).
    bool maintain_aspect = true;
    // Senses clicks (an interactive item) rather than only the hover.
    bool sense_click = false;
    // The available area; none: Dear ImGui's available content region.
    std::optional<Vec2> available;
};

struct ImageResponse {
    bool shown = false;  // false when the URI has no image (nothing drawn)
    bool hovered = false;
    bool clicked = false;
    Vec2 min;
    Vec2 max;
};
// The image under `uri`, scaled to fit the box of `options`.
ImageResponse image_fit(GuiContext& ctx, std::string_view uri, const ImageOptions& options = {});
// The size `image_fit` gives an image of `image_size` pixels in `options`,
// for an available area `available`.
[[nodiscard]] Vec2 fitted_size(Vec2 image_size, Vec2 available, const ImageOptions& options);

// The interaction states of a widget, each with its own look in the style.
enum class WidgetState { Inactive, Hovered, Active, Open };
[[nodiscard]] const WidgetVisuals& widget_visuals(const Visuals& visuals, WidgetState state);
// The text colour of an interactive widget in `state`: the foreground
// stroke of the state's look, unless the style overrides every text colour.
[[nodiscard]] Color32 widget_text_color(const Visuals& visuals, WidgetState state);

// Dear ImGui's button, check box and menu entry, with the label in the text
// colour of the widget's state (at rest, hovered or pressed) instead of the
// one text colour that Dear ImGui knows. A disabled entry is drawn faded.
bool button(const GuiContext& ctx, const char* label);
bool checkbox(const GuiContext& ctx, const char* label, bool* value);
bool menu_item(const GuiContext& ctx, const char* label, bool enabled = true);

// A menu title in the menu bar, with Dear ImGui's behaviour; its text takes
// the state's colour, and while its menu is open it takes the open look
// (fill, frame and text). True while the menu is open: call ImGui::EndMenu.
bool begin_menu(const GuiContext& ctx, const char* label);

// Dear ImGui's combo box with a preview drawn by the caller
// (ImGuiComboFlags_CustomPreview), in the open look while its popup is open.
// `preview_text` receives the text colour for the preview, which the caller
// draws after ImGui::EndCombo. True while the popup is open.
bool begin_combo(const GuiContext& ctx, const char* id, Color32& preview_text);

struct SelectableOptions {
    bool span_width = false;     // the highlight spans the available width (list entries)
    bool close_popups = true;    // a click closes the enclosing popup or menu
};
// A selectable label, highlighted while `selected`; true when clicked. Give
// entries with equal texts their own ids with ImGui::PushID. The item-hook
// listener sees it as a checkable item, checked while `selected`. An entry
// that is not selected has the text colour of its state; a selected one
// keeps the style's text colour on the selection fill.
bool selectable(const GuiContext& ctx, std::string_view text, bool selected, const SelectableOptions& options = {});

}  // namespace tarvok
