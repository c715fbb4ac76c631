#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/gui_context.h"
#include "gui/item_hooks.h"
#include "gui/shell_app.h"
#include "theme/visuals.h"

namespace tarvok {

// One item that Dear ImGui registered in a frame (buttons, menu entries,
// check boxes, selectables, links, clickable images, close buttons...).
struct HarnessItem {
    ImGuiID id = 0;
    std::string label;   // from the item's info; empty when it gave none
    std::string window;  // name of the window it was added in
    Vec2 min;
    Vec2 max;
    bool disabled = false;       // added inside a disabled scope
    bool window_hidden = false;  // its window was not on screen (measured first, or hidden)
    bool clipped = false;        // outside its window's clip rectangle
    int status_flags = 0;        // ImGuiItemStatusFlags from the item's info

    [[nodiscard]] Vec2 center() const { return {(min.x + max.x) * 0.5F, (min.y + max.y) * 0.5F}; }
    // Check boxes and checkable menu entries: their ticked state.
    [[nodiscard]] bool checked() const;
    [[nodiscard]] bool visible() const { return !window_hidden && !clipped; }
};

// A text, spinner, image or progress bar that our widgets reported.
struct HarnessDrawn {
    DrawnItem item;
    std::string window;
    bool disabled = false;
    bool window_hidden = false;
};

// A window that was submitted in the frame.
struct HarnessWindow {
    std::string name;
    Vec2 min;
    Vec2 max;
    bool hidden = false;
};

// What one frame drew and asked for.
struct FrameRecord {
    std::vector<HarnessItem> items;
    std::vector<HarnessDrawn> drawn;
    std::vector<HarnessWindow> windows;
    std::vector<OpenUrlRequest> open_url_requests;
    bool repaint_requested = false;
    int mouse_cursor = 0;  // ImGuiMouseCursor set during the frame
};

enum class MouseButton { Primary = 0, Secondary = 1, Middle = 2 };

struct ClickOptions {
    std::string_view window;  // search only this window (and its child windows)
    MouseButton button = MouseButton::Primary;
    Modifiers modifiers;      // keys held from the press to the release

    // ClickOptions::in("About").with(MouseButton::Middle).holding(modifiers)
    static ClickOptions in(std::string_view window_name) {
        ClickOptions options;
        options.window = window_name;
        return options;
    }
    ClickOptions& with(MouseButton pressed) {
        button = pressed;
        return *this;
    }
    ClickOptions& holding(Modifiers held) {
        modifiers = held;
        return *this;
    }
};

struct HarnessOptions {
    Vec2 display_size{420.0F, 480.0F};
    Visuals visuals = light_visuals();
};

// Runs frames of a real ShellApp without a window or renderer, over its own
// Dear ImGui context and GuiContext, and records every item and every text
// of each frame through the item hooks. Input is injected the way a user
// gives it: a click moves the pointer onto the item and presses in one
// frame and releases in the next.
//
//     GuiHarness harness;
//     ConfiguratorApp app;
//     harness.frames(app, 2);
//     harness.click(app, "Help");
//     harness.click(app, "About");
//     harness.frame(app);
//     EXPECT_TRUE(harness.text_shown("TARvok Configurator", "About"));
//
// Window filters match a window's name exactly, or any child window below it.
// The harness's Dear ImGui context is made current when it is created and at
// every frame, so tests may ask Dear ImGui for sizes between frames.
class GuiHarness {
public:
    explicit GuiHarness(HarnessOptions options = {});
    ~GuiHarness();
    GuiHarness(const GuiHarness&) = delete;
    GuiHarness& operator=(const GuiHarness&) = delete;

    [[nodiscard]] GuiContext& ctx();
    [[nodiscard]] ImGuiContext* imgui() const;

    // One frame: the app's raw-input hook with `input`, then Dear ImGui's new
    // frame, run_frame and the end of the frame. The mouse and keys stay as
    // the last input left them.
    void frame(ShellApp& app, const RawInput& input = {});
    void frames(ShellApp& app, int count);

    // The record of the last frame.
    [[nodiscard]] const FrameRecord& last() const;

    // Items of the last frame, by label; visible ones are preferred.
    [[nodiscard]] const HarnessItem* find(std::string_view label, std::string_view window = {}) const;
    // The item, or a failure of the running test (and an empty item).
    [[nodiscard]] const HarnessItem& item(std::string_view label, std::string_view window = {}) const;
    [[nodiscard]] bool has_item(std::string_view label, std::string_view window = {}) const;
    [[nodiscard]] bool disabled(std::string_view label, std::string_view window = {}) const;

    // Texts that our widgets drew in the last frame, in windows on screen.
    [[nodiscard]] const HarnessDrawn* find_text(std::string_view text, std::string_view window = {}) const;
    [[nodiscard]] bool text_shown(std::string_view text, std::string_view window = {}) const;
    [[nodiscard]] std::vector<std::string> texts(std::string_view window = {}) const;
    // The first element of `kind` drawn in a window on screen.
    [[nodiscard]] const HarnessDrawn* find_drawn(DrawnKind kind, std::string_view window = {}) const;

    // Windows of the last frame: submitted at all, and on screen.
    [[nodiscard]] const HarnessWindow* window(std::string_view name) const;
    [[nodiscard]] bool window_submitted(std::string_view name) const;
    [[nodiscard]] bool window_shown(std::string_view name) const;

    // Input. `click` fails the running test and returns false when the item
    // is not on screen in the last frame.
    bool click(ShellApp& app, std::string_view label, const ClickOptions& options);
    bool click(ShellApp& app, std::string_view label, std::string_view window = {});
    void click_at(ShellApp& app, Vec2 pos, const ClickOptions& options = {});
    bool hover(ShellApp& app, std::string_view label, std::string_view window = {});
    // Moves onto the item and presses the primary button there without
    // releasing it: the item is held down in this frame and the next ones,
    // until a click or drag releases the button.
    bool press_and_hold(ShellApp& app, std::string_view label, std::string_view window = {});
    void move_mouse(ShellApp& app, Vec2 pos);
    // Presses the primary button at `from`, moves to `to` over a few frames
    // and releases there.
    void drag(ShellApp& app, Vec2 from, Vec2 to);
    // Clicks the close button in the title bar of `window_name`.
    bool close_window(ShellApp& app, std::string_view window_name);
    // A press in one frame and the release in the next, as raw key events and
    // Dear ImGui key state.
    void press_key(ShellApp& app, Key key, Modifiers modifiers = {});

    // Requests filed during the last frame.
    [[nodiscard]] const std::vector<OpenUrlRequest>& open_url_requests() const;
    [[nodiscard]] bool repaint_requested() const;
    [[nodiscard]] int mouse_cursor() const;

    // Every item and text of the last frame, one per line (for failure messages).
    [[nodiscard]] std::string dump() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tarvok
