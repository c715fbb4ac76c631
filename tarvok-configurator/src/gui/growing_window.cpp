#include "gui/growing_window.h"

#include <imgui_internal.h>

#include <cfloat>
#include <optional>

namespace tarvok {

namespace {

// Kept in the window's own state storage: set once the user has resized it.
ImGuiID user_sized_key() { return ImHashStr("##user_sized"); }

bool user_sized(ImGuiWindow* window) { return window->StateStorage.GetBool(user_sized_key(), false); }

// The largest size a window at `pos` can take and still lie inside the
// display (but not below Dear ImGui's minimum window size).
ImVec2 room_on_display(ImVec2 pos) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 room(viewport->Pos.x + viewport->Size.x - pos.x, viewport->Pos.y + viewport->Size.y - pos.y);
    return ImFloor(ImMax(room, ImGui::GetStyle().WindowMinSize));
}

void keep_inside_display(ImGuiSizeCallbackData* data) {
    data->DesiredSize = ImMin(data->DesiredSize, room_on_display(data->Pos));
}

}  // namespace

bool begin_growing_window(const char* title, bool* open, ImGuiWindowFlags flags) {
    ImGuiWindow* existing = ImGui::FindWindowByName(title);
    const bool grows = existing == nullptr || !user_sized(existing);
    // While it grows by itself, it grows no further than the display allows
    // and its content scrolls beyond that; Dear ImGui's first fit to the
    // content is held to it as well.
    if (grows) {
        ImGui::SetNextWindowSizeConstraints(ImVec2(0.0F, 0.0F), ImVec2(FLT_MAX, FLT_MAX), keep_inside_display);
    }
    // A window seen before: at least as large as last frame's content asks,
    // never smaller than it is unless it would reach out of the display. On
    // its first appearance Dear ImGui fits it to its content by itself.
    std::optional<ImVec2> asked;
    if (grows && existing != nullptr && existing->WasActive && existing->AutoFitFramesX <= 0 &&
        existing->AutoFitFramesY <= 0 && !existing->Collapsed) {
        const ImVec2 fit = ImGui::CalcWindowNextAutoFitSize(existing);
        const ImVec2 size = ImMin(ImFloor(ImMax(existing->SizeFull, fit)), room_on_display(existing->Pos));
        ImGui::SetNextWindowSize(size, ImGuiCond_Always);
        asked = size;
    }
    const bool shown = ImGui::Begin(title, open, flags);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Begin applies the size asked for first and the user's dragging of a
    // border or grip after it: any other size now is the user's.
    if (asked && (window->SizeFull.x != asked->x || window->SizeFull.y != asked->y)) {
        window->StateStorage.SetBool(user_sized_key(), true);
    }
    return shown;
}

float row_wrap_limit() {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float own_limit = window->Pos.x + ImGui::GetWindowContentRegionMax().x;
    ImGuiWindow* root = window->RootWindow;
    if (root == nullptr || user_sized(root) || (root->Flags & ImGuiWindowFlags_ChildWindow) != 0) {
        return own_limit;
    }
    // The content may grow the window up to the right edge of the screen,
    // less the window's padding and the room of a vertical scroll bar.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float screen_limit =
        viewport->Pos.x + viewport->Size.x - root->WindowPadding.x - style.ScrollbarSize - style.DisplaySafeAreaPadding.x;
    return ImMax(own_limit, screen_limit);
}

}  // namespace tarvok
