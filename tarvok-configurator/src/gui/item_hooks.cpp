/*
 * Routes Dear ImGui's test-engine hooks to a listener stored in the context's TestEngine pointer,
 * gated by TestEngineHookItems. Widgets of the program report what they draw, and labels for their
 * items, through the current context. Every path finds the listener the same way and does nothing
 * when there is none.
 */
#include "gui/item_hooks.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"

namespace tarvok {

namespace {

// A context whose TestEngine pointer is set but whose hook flag is off counts as having no
// listener.
ItemHookListener* listener_of(ImGuiContext* ctx) {
    if (ctx == nullptr || !ctx->TestEngineHookItems) {
        return nullptr;
    }
    return static_cast<ItemHookListener*>(ctx->TestEngine);
}

}  // namespace

void attach_item_hook_listener(ImGuiContext* ctx, ItemHookListener* listener) {
    ctx->TestEngine = listener;
    // The hook flag follows the pointer, so detaching with nullptr also turns Dear ImGui's item
    // hooks off.
    ctx->TestEngineHookItems = listener != nullptr;
}

ItemHookListener* item_hook_listener(ImGuiContext* ctx) { return listener_of(ctx); }

bool reports_wanted() { return listener_of(ImGui::GetCurrentContext()) != nullptr; }

void report_drawn(const DrawnItem& item) {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    if (ItemHookListener* listener = listener_of(ctx)) {
        listener->drawn(*ctx, item);
    }
}

// The label is copied into a std::string because the listener takes a NUL-terminated C string, and
// a string_view need not end in one; the extra flags are OR-ed onto the last item's status.
void report_item_label(std::string_view label, int extra_status_flags) {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    if (ItemHookListener* listener = listener_of(ctx)) {
        const std::string text(label);
        listener->item_info(*ctx, ctx->LastItemData.ID, text.c_str(),
                            ctx->LastItemData.StatusFlags | extra_status_flags);
    }
}

}  // namespace tarvok

// The four hooks that Dear ImGui calls when built with IMGUI_ENABLE_TEST_ENGINE
// and ImGuiContext::TestEngineHookItems is set. They hand each call to the
// listener attached to the context and do nothing without one.

void ImGuiTestEngineHook_ItemAdd(ImGuiContext* ctx, const ImRect& bb, ImGuiID id) {
    if (tarvok::ItemHookListener* listener = tarvok::listener_of(ctx)) {
        listener->item_added(*ctx, bb, id);
    }
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext* ctx, ImGuiID id, const char* label, ImGuiItemStatusFlags flags) {
    if (tarvok::ItemHookListener* listener = tarvok::listener_of(ctx)) {
        listener->item_info(*ctx, id, label, flags);
    }
}

// Formats in two passes: a copy of the argument list measures the length, because a va_list can be
// read only once, then the text is written into length + 1 bytes for the terminator and trimmed.
// For example, "id %d" with 42 measures 5, writes into 6 bytes and keeps 5. When the length is
// zero or negative, an empty line is passed on.
void ImGuiTestEngineHook_Log(ImGuiContext* ctx, const char* fmt, ...) {
    tarvok::ItemHookListener* listener = tarvok::listener_of(ctx);
    if (listener == nullptr) {
        return;
    }
    std::va_list args;
    va_start(args, fmt);
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    std::string line;
    if (length > 0) {
        line.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(line.data(), line.size(), fmt, args);
        line.resize(static_cast<std::size_t>(length));
    }
    va_end(args);
    listener->log(*ctx, line);
}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext* ctx, ImGuiID id) {
    if (tarvok::ItemHookListener* listener = tarvok::listener_of(ctx)) {
        return listener->debug_label(*ctx, id);
    }
    return nullptr;
}
