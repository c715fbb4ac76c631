#pragma once

#include <imgui.h>

namespace tarvok {

// A floating window that takes the size of its content when it first
// appears and grows with its content from then on, but no further than the
// display's edges (its content scrolls beyond that), until the user resizes
// it by hand; from then on it keeps the user's size. It is otherwise Dear
// ImGui's window: movable, resizable, collapsible. End() must follow, as
// after ImGui::Begin.
bool begin_growing_window(const char* title, bool* open, ImGuiWindowFlags flags = ImGuiWindowFlags_None);

// The right edge, in screen coordinates, up to which a row of items in the
// current window may reach before it should wrap: while the window still
// grows with its content, as far as the window can grow on screen; after the
// user has sized it, its own content edge.
[[nodiscard]] float row_wrap_limit();

}  // namespace tarvok
