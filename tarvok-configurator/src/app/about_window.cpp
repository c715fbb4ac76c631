/*
 * Fills the About window: a heading, then the build facts, the maker and a link in the body font,
 * then a separator and an "OK" button in the button font that clears `show_about`.
 */
#include "app/about_window.h"

#include <fmt/format.h>

#include "app/web_links.h"
#include "build_info/build_info.h"
#include "gui/widgets.h"
#include "imgui.h"

namespace tarvok {

namespace {

// Draws `draw` in the font of `style` (the current font before the fonts are built).
template <typename Draw>
void in_text_style(GuiContext& ctx, TextStyle style, Draw draw) {
    ImFont* font = ctx.font(style);
    // A null font means the fonts are not built yet; the text is then drawn in the current font,
    // and the pop below is skipped as well, so pushes and pops stay paired.
    if (font != nullptr) {
        ImGui::PushFont(font);
    }
    draw();
    if (font != nullptr) {
        ImGui::PopFont();
    }
}

}  // namespace

void about_contents(GuiContext& ctx, bool& show_about) {
    heading(ctx, PRODUCT_NAME);
    add_space(10.0F);
    in_text_style(ctx, TextStyle::Body, [&] {
        label(fmt::format("Version: {}", VERSION_TEXT));
        label(fmt::format("Git commit: {}", SOURCE_REVISION));
        label(fmt::format("Build date: {}", BUILD_DATE));
        add_space(10.0F);
        label(fmt::format("Author: {}", MAKER_NAME));
        hyperlink(ctx, ABOUT_LINK_URL, ABOUT_LINK_URL);
    });
    ImGui::Separator();
    in_text_style(ctx, TextStyle::Button, [&] {
        if (button(ctx, "OK")) {
            show_about = false;
        }
    });
}

}  // namespace tarvok
