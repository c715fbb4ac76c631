// The per-thread current Dear ImGui context (see imconfig_tarvok.h). Built
// into the imgui library itself.
#include "imgui.h"

thread_local ImGuiContext* tarvok_imgui_context = nullptr;
