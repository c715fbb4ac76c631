/*
 * Draws the top panel's menu bar each frame: two menus whose items change ConfiguratorApp state,
 * then the logo in the free space at the bar's right end. While app.busy() is true the device
 * entries and Quit are disabled. The links and the logo send open-url requests through the
 * GuiContext. draw_logo must run after the menus, because it measures the free space from the
 * cursor position the menus leave behind.
 */
#include "app/menu_bar.h"

#include <string>

#include "app/web_links.h"
#include "gui/widgets.h"
#include "imgui.h"
#include "imgui_internal.h"

namespace tarvok {

void draw_menu_bar(ConfiguratorApp& app, GuiContext& ctx) {
    // EndMenu is called only when begin_menu reports the menu open this frame, which keeps every
    // begin matched with its end.
    if (begin_menu(ctx, "Devices")) {
        draw_devices_menu(app, ctx);
        ImGui::EndMenu();
    }
    if (begin_menu(ctx, "Help")) {
        draw_help_menu(app, ctx);
        ImGui::EndMenu();
    }
    draw_logo(ctx);
}

void draw_devices_menu(ConfiguratorApp& app, const GuiContext& ctx) {
    // The menu title was submitted before this call, so it stays usable while busy; only the
    // entries between here and EndDisabled are greyed out and ignore clicks.
    ImGui::BeginDisabled(app.busy());
    if (menu_item(ctx, "Refresh")) {
        // The menu is closed explicitly. Once the search has started the app is busy, so the
        // entries would be disabled on later frames anyway.
        ImGui::CloseCurrentPopup();
        app.start_device_search();
    }
    // A check box in a menu leaves the menu open when clicked.
    checkbox(ctx, "Show all", &app.show_all);
    ImGui::EndDisabled();
}

void draw_help_menu(ConfiguratorApp& app, GuiContext& ctx) {
    if (menu_item(ctx, "About")) {
        app.show_about = true;
        ImGui::CloseCurrentPopup();
    }

    // The two links leave the menu open.
    ImGui::PushItemFlag(ImGuiItemFlags_SelectableDontClosePopup, true);
    if (menu_item(ctx, "Contact manufacturer")) {
        ctx.open_url(std::string(CONTACT_MAILTO_URL), true);
    }
    // IsItemHovered refers to the last submitted item, so this tooltip must stay directly after
    // the contact entry.
    if (ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        label("Send an email to the manufacturer");
        ImGui::EndTooltip();
    }
    if (menu_item(ctx, "Open product page")) {
        ctx.open_url(std::string(PRODUCT_PAGE_URL), true);
    }
    ImGui::PopItemFlag();

    ImGui::Separator();
    // While busy the entry is disabled and a click on it returns false, so quit_process cannot be
    // called during a run.
    if (menu_item(ctx, "Quit", !app.busy())) {
        app.quit_process(0);
    }
}

void draw_logo(GuiContext& ctx) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect bar = window->MenuBarRect();
    // The rest of the bar right of the menus, as a right-to-left area whose
    // items are centred vertically.
    const float left = window->DC.CursorPos.x;
    const float right = bar.Max.x - window->DC.MenuBarOffset.x;
    const Vec2 available{right - left, bar.GetHeight()};

    const std::string_view uri = ctx.visuals().dark_mode ? LOGO_WHITE_URI : LOGO_BLACK_URI;
    const LoadedImage* image = ctx.image(uri);
    // If the image is not loaded, no logo is drawn this frame.
    if (image == nullptr) {
        return;
    }

    ImageOptions options;
    // The logo may take the whole free width but at most 0.8 of the bar's height; the test expects
    // exactly 0.8 of the height with the aspect ratio kept.
    options.fit_fraction = {1.0F, 0.8F};
    options.sense_click = true;
    options.available = available;
    // The size is computed here only to place the cursor; image_fit gets the same options when it
    // draws.
    const Vec2 size = fitted_size(
        {static_cast<float>(image->width), static_cast<float>(image->height)}, available, options);
    // The right edge of the image meets right, and the image is centred vertically: a bar 20 high
    // and a logo 16 high leave 2 points above it.
    ImGui::SetCursorScreenPos(ImVec2(right - size.x, bar.Min.y + (bar.GetHeight() - size.y) * 0.5F));

    const ImageResponse response = image_fit(ctx, uri, options);
    if (response.hovered) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    if (response.clicked) {
        ctx.open_url(std::string(HOME_PAGE_URL), true);
    }
}

}  // namespace tarvok
