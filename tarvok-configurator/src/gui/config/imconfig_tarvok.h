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
