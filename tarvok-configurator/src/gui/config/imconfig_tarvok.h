#pragma once

// The program's own build configuration of Dear ImGui.

// Characters beyond the Basic Multilingual Plane (the style chooser's
// crescent moon, U+1F319) need 32-bit wide characters.
#define IMGUI_USE_WCHAR32

// Compile the item hooks in. They cost nothing until a test turns them on
// (ImGuiContext::TestEngineHookItems); the program defines them so that they
// hand each item to whatever listener is attached to the context.
#define IMGUI_ENABLE_TEST_ENGINE

// The program installs its own PNG loader and never opens files through
// Dear ImGui.
#define IMGUI_DISABLE_OBSOLETE_FUNCTIONS

// The current Dear ImGui context is kept per thread. Only the GUI thread
// draws, but other threads build font atlases and decode images while the
// window starts, and Dear ImGui's allocator counts allocations on the current
// context: with a per-thread pointer those threads have none and touch
// nothing of the GUI thread's. Defined in imgui_context.cpp.
struct ImGuiContext;
extern thread_local ImGuiContext* tarvok_imgui_context;
#define GImGui tarvok_imgui_context
