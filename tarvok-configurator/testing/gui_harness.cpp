/*
 * Drives a ShellApp through Dear ImGui frames with no window or renderer, and records what each
 * frame registered and drew so tests can query it and inject input. A Recorder listens on the item
 * hooks: each frame starts it on a fresh FrameRecord, it collects items and drawn elements with
 * their windows, and it finishes after Render to settle visibility, after which the record becomes
 * `last`. Queries read only `last`. The input helpers change the stored mouse, button, modifier
 * and key state, which apply_input copies into Dear ImGui's IO before each NewFrame, and then run
 * one or more frames.
 */
#include "gui_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <sstream>

#include "imgui.h"
#include "imgui_internal.h"

#include "main/create_app.h"

namespace tarvok {

namespace {

// Hands out distinct non-null texture ids; nothing is uploaded anywhere.
class FakeTextures final : public TextureFactory {
public:
    // The pixels are ignored. Every texture and every font rebuild draws the next value of one
    // counter, so ids start at 1 and are distinct from each other and from null.
    ImTextureID create_texture(std::span<const std::uint8_t> /*rgba*/, int /*width*/, int /*height*/) override {
        return next_id();
    }
    ImTextureID next_id() { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(++last_)); }

private:
    std::uintptr_t last_ = 0;
};

Vec2 vec(ImVec2 v) { return {v.x, v.y}; }

// Dear ImGui's own labels may carry an id after "##" that is not shown.
bool label_matches(std::string_view label, std::string_view wanted) {
    // An exact match wins first. Otherwise "Save##dialog" matches "Save" because only the part
    // before "##" is compared, and a label starting with "##" matches only an empty wanted label.
    if (label == wanted) {
        return true;
    }
    const std::size_t hidden = label.find("##");
    return hidden != std::string_view::npos && label.substr(0, hidden) == wanted;
}

// An empty filter accepts every window. For example, the filter "About" accepts "About" and
// "About/child", but not "AboutBox", because the character after the prefix must be a slash.
bool window_matches(std::string_view name, std::string_view filter) {
    if (filter.empty() || name == filter) {
        return true;
    }
    // Child windows are named "parent/child_id".
    return name.size() > filter.size() && name.starts_with(filter) && name[filter.size()] == '/';
}

// Records each frame's items and drawn elements.
class Recorder final : public ItemHookListener {
public:
    // The record being filled. It is null outside a frame, so hook calls made between frames are
    // ignored.
    FrameRecord* frame = nullptr;
    // The window of each recorded item and drawn element, to settle their
    // visibility once the frame has ended.
    std::vector<ImGuiWindow*> item_windows;
    // Each vector grows in step with its list in the record, so index i in both refers to the same
    // entry. start clears them so that this alignment holds again.
    std::vector<ImGuiWindow*> drawn_windows;

    // Called before NewFrame: it points the hooks at a fresh record and empties both window lists.
    void start(FrameRecord* record) {
        frame = record;
        item_windows.clear();
        drawn_windows.clear();
    }

    // A window's title bar is drawn before Dear ImGui decides whether the
    // window is hidden in this frame, and the implicit "Debug" window is
    // dropped only at the end of the frame: what is on screen is known once
    // the frame has ended.
    void finish() {
        // Overwrites the flag that was taken when the item was added. Entries added while there
        // was no current window keep that earlier value.
        for (std::size_t i = 0; i < frame->items.size(); ++i) {
            if (ImGuiWindow* window = item_windows[i]) {
                frame->items[i].window_hidden = window->Hidden || !window->Active;
            }
        }
        for (std::size_t i = 0; i < frame->drawn.size(); ++i) {
            if (ImGuiWindow* window = drawn_windows[i]) {
                frame->drawn[i].window_hidden = window->Hidden || !window->Active;
            }
        }
        frame = nullptr;
    }

    // Captures the item's box and its window at the moment Dear ImGui adds it. Clipped means the
    // box lies wholly outside the window's clip rectangle. The label and status flags arrive
    // later, through item_info.
    void item_added(ImGuiContext& ctx, const ImRect& bb, ImGuiID id) override {
        if (frame == nullptr) {
            return;
        }
        ImGuiWindow* window = ctx.CurrentWindow;
        HarnessItem item;
        item.id = id;
        item.min = vec(bb.Min);
        item.max = vec(bb.Max);
        item.disabled = (ctx.LastItemData.InFlags & ImGuiItemFlags_Disabled) != 0;
        if (window != nullptr) {
            item.window = window->Name;
            item.window_hidden = window->Hidden;
            item.clipped = !bb.Overlaps(window->ClipRect);
        }
        frame->items.push_back(std::move(item));
        // A null window is pushed too, so that item_windows stays aligned with frame->items.
        item_windows.push_back(window);
    }

    // Searches from the newest item backward, so when an id occurs more than once in a frame, the
    // most recent entry gets the label. Unknown ids are ignored, and a null label becomes empty.
    void item_info(ImGuiContext& /*ctx*/, ImGuiID id, const char* label, ImGuiItemStatusFlags flags) override {
        if (frame == nullptr) {
            return;
        }
        for (auto it = frame->items.rbegin(); it != frame->items.rend(); ++it) {
            if (it->id == id) {
                it->label = label != nullptr ? label : "";
                it->status_flags = flags;
                return;
            }
        }
    }

    // The disabled state comes from the item flags currently in force. A null window is still
    // pushed, so drawn_windows stays aligned with frame->drawn.
    void drawn(ImGuiContext& ctx, const DrawnItem& item) override {
        if (frame == nullptr) {
            return;
        }
        HarnessDrawn drawn;
        drawn.item = item;
        drawn.disabled = (ctx.CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
        if (ImGuiWindow* window = ctx.CurrentWindow) {
            drawn.window = window->Name;
            drawn.window_hidden = window->Hidden;
        }
        frame->drawn.push_back(std::move(drawn));
        drawn_windows.push_back(ctx.CurrentWindow);
    }

    // Returns the first recorded entry with this id and a non-empty label, or null. The pointer
    // refers to a string inside the current record, so it lasts only as long as that record is not
    // moved or cleared.
    const char* debug_label(ImGuiContext& /*ctx*/, ImGuiID id) override {
        if (frame == nullptr) {
            return nullptr;
        }
        for (const HarnessItem& item : frame->items) {
            if (item.id == id && !item.label.empty()) {
                return item.label.c_str();
            }
        }
        return nullptr;
    }
};

// Our logical keys index Dear ImGui's key state directly.
int key_index(Key key) { return static_cast<int>(key); }

// Points Dear ImGui's navigation and shortcut slots at our key values, so a key set in KeysDown at
// key_index(key) is read as the matching ImGui key.
void map_navigation_keys(ImGuiIO& io) {
    const std::array<std::pair<ImGuiKey, Key>, 16> map{{
        {ImGuiKey_Tab, Key::Tab},
        {ImGuiKey_LeftArrow, Key::ArrowLeft},
        {ImGuiKey_RightArrow, Key::ArrowRight},
        {ImGuiKey_UpArrow, Key::ArrowUp},
        {ImGuiKey_DownArrow, Key::ArrowDown},
        {ImGuiKey_PageUp, Key::PageUp},
        {ImGuiKey_PageDown, Key::PageDown},
        {ImGuiKey_Home, Key::Home},
        {ImGuiKey_End, Key::End},
        {ImGuiKey_Insert, Key::Insert},
        {ImGuiKey_Delete, Key::Delete},
        {ImGuiKey_Backspace, Key::Backspace},
        {ImGuiKey_Space, Key::Space},
        {ImGuiKey_Enter, Key::Enter},
        {ImGuiKey_Escape, Key::Escape},
        {ImGuiKey_A, Key::A},
    }};
    for (const auto& [imgui_key, key] : map) {
        io.KeyMap[imgui_key] = key_index(key);
    }
}

}  // namespace

bool HarnessItem::checked() const { return (status_flags & ImGuiItemStatusFlags_Checked) != 0; }

// Owns everything a harness keeps across frames: the raw Dear ImGui context, which the harness
// creates and destroys, the GuiContext built over it, the recorder, and the simulated input that
// persists from frame to frame.
struct GuiHarness::State {
    ImGuiContext* imgui = nullptr;
    FakeTextures textures;
    std::unique_ptr<GuiContext> ctx;
    Recorder recorder;
    FrameRecord last;
    // Each frame fills current and moves it into last only at its end, so queries never see a
    // half-built record.
    FrameRecord current;

    // A negative x means there is no pointer, and apply_input then reports Dear ImGui's off-screen
    // position. The pointer starts off screen.
    Vec2 mouse{-1.0F, -1.0F};
    std::array<bool, 5> buttons{};
    Modifiers modifiers;
    std::vector<Key> keys_down;

    // Called before any work that relies on Dear ImGui's global current context, because another
    // context may have been made current since.
    void make_current() const { ImGui::SetCurrentContext(imgui); }

    // Does nothing unless the GuiContext marked its fonts dirty or the atlas is not built.
    // GetTexDataAsRGBA32 builds the atlas pixels, which are then discarded, and a fresh fake id is
    // attached on each rebuild.
    void rebuild_fonts_if_needed() {
        if (!ctx->fonts_dirty() && ImGui::GetIO().Fonts->IsBuilt()) {
            return;
        }
        ctx->build_fonts();
        ImGuiIO& io = ImGui::GetIO();
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        io.Fonts->SetTexID(textures.next_id());
    }

    // Runs before every NewFrame, so held buttons and keys persist until a helper changes them.
    // Each frame advances a fixed 1/60 s, which makes time-based behaviour depend only on the
    // frame count.
    void apply_input() {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0F / 60.0F;
        io.MousePos = mouse.x < 0.0F ? ImVec2(-FLT_MAX, -FLT_MAX) : ImVec2(mouse.x, mouse.y);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            io.MouseDown[i] = buttons[i];
        }
        io.KeyCtrl = modifiers.ctrl || modifiers.command;
        io.KeyShift = modifiers.shift;
        io.KeyAlt = modifiers.alt;
        io.KeySuper = modifiers.mac_cmd;
        // Every key is cleared first and only the keys in keys_down are set, so a key that
        // press_key removed is up in the next frame.
        std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
        for (Key key : keys_down) {
            io.KeysDown[key_index(key)] = true;
        }
    }
};

// The context is created and made current before IO is set up or the GuiContext is built over it.
// Fonts are built only after the text sizes and visuals are set, and the recorder is attached
// last. With no ini or log file, tests write no files and each one starts from a fresh layout.
GuiHarness::GuiHarness(HarnessOptions options) : state_(std::make_unique<State>()) {
    IMGUI_CHECKVERSION();
    state_->imgui = ImGui::CreateContext();
    state_->make_current();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(options.display_size.x, options.display_size.y);
    map_navigation_keys(io);

    state_->ctx = std::make_unique<GuiContext>(state_->imgui, &state_->textures);
    // The text sizes the program sets at start-up.
    set_text_sizes(*state_->ctx);
    state_->ctx->install_png_loader();
    state_->ctx->set_visuals(options.visuals);
    state_->rebuild_fonts_if_needed();
    attach_item_hook_listener(state_->imgui, &state_->recorder);
}

// Tears down in reverse order: the listener is detached first so no callback reaches the recorder,
// then the GuiContext is released before the Dear ImGui context it uses is destroyed.
GuiHarness::~GuiHarness() {
    state_->make_current();
    attach_item_hook_listener(state_->imgui, nullptr);
    state_->ctx.reset();
    ImGui::DestroyContext(state_->imgui);
}

GuiContext& GuiHarness::ctx() { return *state_->ctx; }

ImGuiContext* GuiHarness::imgui() const { return state_->imgui; }

// The raw-input hook runs before the font check, so a font change the hook causes is rebuilt
// before this frame. Recording spans NewFrame to Render, and finish follows Render because only
// then is visibility final. Only windows still Active after Render are listed.
void GuiHarness::frame(ShellApp& app, const RawInput& input) {
    State& s = *state_;
    s.make_current();
    app.key_sequence_hook(*s.ctx, input);
    s.rebuild_fonts_if_needed();
    s.apply_input();

    s.current = FrameRecord{};
    s.recorder.start(&s.current);
    ImGui::NewFrame();
    app.run_frame(*s.ctx);
    s.current.mouse_cursor = ImGui::GetMouseCursor();
    ImGui::Render();
    s.recorder.finish();

    for (ImGuiWindow* window : s.imgui->Windows) {
        if (window->Active) {
            s.current.windows.push_back({window->Name, vec(window->Pos),
                                         {window->Pos.x + window->Size.x, window->Pos.y + window->Size.y},
                                         window->Hidden});
        }
    }
    // Whatever the GuiContext returns here becomes this frame's requests in the record.
    s.current.open_url_requests = s.ctx->take_open_url_requests();
    s.current.repaint_requested = s.ctx->take_repaint_request();
    s.last = std::move(s.current);
}

void GuiHarness::frames(ShellApp& app, int count) {
    for (int i = 0; i < count; ++i) {
        frame(app);
    }
}

const FrameRecord& GuiHarness::last() const { return state_->last; }

// Returns the first visible match in submission order. If no match is visible, it returns the
// first match that is hidden or clipped, so callers can tell an off-screen item from a missing
// one. Returns null when nothing matches.
const HarnessItem* GuiHarness::find(std::string_view label, std::string_view window) const {
    const HarnessItem* fallback = nullptr;
    for (const HarnessItem& item : state_->last.items) {
        if (!label_matches(item.label, label) || !window_matches(item.window, window)) {
            continue;
        }
        if (item.visible()) {
            return &item;
        }
        if (fallback == nullptr) {
            fallback = &item;
        }
    }
    return fallback;
}

// On a miss, it records a non-fatal test failure with the frame dump and returns a static,
// default-constructed item, so a chained read such as .disabled yields false instead of crashing.
const HarnessItem& GuiHarness::item(std::string_view label, std::string_view window) const {
    if (const HarnessItem* found = find(label, window)) {
        return *found;
    }
    ADD_FAILURE() << "no item \"" << label << "\"" << (window.empty() ? "" : " in window ") << window
                  << " in the last frame:\n"
                  << dump();
    static const HarnessItem missing;
    return missing;
}

bool GuiHarness::has_item(std::string_view label, std::string_view window) const {
    return find(label, window) != nullptr;
}

// Goes through item, so an unknown label fails the test and yields false.
bool GuiHarness::disabled(std::string_view label, std::string_view window) const {
    return item(label, window).disabled;
}

// Unlike find, it skips entries in hidden windows entirely and accepts only Text elements whose
// text is an exact match. The first match in drawing order wins.
const HarnessDrawn* GuiHarness::find_text(std::string_view text, std::string_view window) const {
    for (const HarnessDrawn& drawn : state_->last.drawn) {
        if (drawn.item.kind == DrawnKind::Text && drawn.item.text == text && !drawn.window_hidden &&
            window_matches(drawn.window, window)) {
            return &drawn;
        }
    }
    return nullptr;
}

bool GuiHarness::text_shown(std::string_view text, std::string_view window) const {
    return find_text(text, window) != nullptr;
}

std::vector<std::string> GuiHarness::texts(std::string_view window) const {
    std::vector<std::string> result;
    for (const HarnessDrawn& drawn : state_->last.drawn) {
        if (drawn.item.kind == DrawnKind::Text && !drawn.window_hidden && window_matches(drawn.window, window)) {
            result.push_back(drawn.item.text);
        }
    }
    return result;
}

const HarnessDrawn* GuiHarness::find_drawn(DrawnKind kind, std::string_view window) const {
    for (const HarnessDrawn& drawn : state_->last.drawn) {
        if (drawn.item.kind == kind && !drawn.window_hidden && window_matches(drawn.window, window)) {
            return &drawn;
        }
    }
    return nullptr;
}

// Matches the exact name only, so child windows are not found by their parent's name. Only windows
// still Active at the end of the last frame are listed.
const HarnessWindow* GuiHarness::window(std::string_view name) const {
    for (const HarnessWindow& window : state_->last.windows) {
        if (window.name == name) {
            return &window;
        }
    }
    return nullptr;
}

bool GuiHarness::window_submitted(std::string_view name) const { return window(name) != nullptr; }

// A window that was submitted but hidden gives false here, while window_submitted gives true.
bool GuiHarness::window_shown(std::string_view name) const {
    const HarnessWindow* found = window(name);
    return found != nullptr && !found->hidden;
}

// Refuses items that exist but are hidden or clipped. The center comes from the last frame's
// layout, so the press lands correctly only if the layout does not move before that press.
bool GuiHarness::click(ShellApp& app, std::string_view label, const ClickOptions& options) {
    const HarnessItem* found = find(label, options.window);
    if (found == nullptr || !found->visible()) {
        ADD_FAILURE() << "cannot click \"" << label << "\": " << (found == nullptr ? "no such item" : "not on screen")
                      << " in the last frame:\n"
                      << dump();
        return false;
    }
    click_at(app, found->center(), options);
    return true;
}

bool GuiHarness::click(ShellApp& app, std::string_view label, std::string_view window) {
    return click(app, label, ClickOptions::in(window));
}

// Runs two frames, a press at pos and then a release at pos, with the modifiers held across both
// and cleared afterwards. For example, MouseButton::Secondary indexes buttons[1]. The pointer
// stays at pos afterwards.
void GuiHarness::click_at(ShellApp& app, Vec2 pos, const ClickOptions& options) {
    State& s = *state_;
    const auto button = static_cast<std::size_t>(options.button);
    s.modifiers = options.modifiers;
    s.mouse = pos;
    s.buttons.at(button) = true;
    frame(app);
    s.buttons.at(button) = false;
    frame(app);
    s.modifiers = {};
}

bool GuiHarness::hover(ShellApp& app, std::string_view label, std::string_view window) {
    const HarnessItem* found = find(label, window);
    if (found == nullptr || !found->visible()) {
        ADD_FAILURE() << "cannot hover \"" << label << "\": not on screen in the last frame:\n" << dump();
        return false;
    }
    // Runs one frame, and the pointer stays on the item afterwards.
    move_mouse(app, found->center());
    return true;
}

// Runs two frames: hover's move, then the press. Button 0 stays down in the stored state, so every
// later frame sees it held until click_at or drag sets it back to false.
bool GuiHarness::press_and_hold(ShellApp& app, std::string_view label, std::string_view window) {
    if (!hover(app, label, window)) {
        return false;
    }
    state_->buttons[0] = true;
    frame(app);
    return true;
}

void GuiHarness::move_mouse(ShellApp& app, Vec2 pos) {
    state_->mouse = pos;
    frame(app);
}

// For example, from (0,0) to (100,40) the four steps pass through (25,10), (50,20), (75,30) and
// (100,40). That makes six frames in all: the press at from, the four moves, and the release at
// to.
void GuiHarness::drag(ShellApp& app, Vec2 from, Vec2 to) {
    State& s = *state_;
    s.mouse = from;
    s.buttons[0] = true;
    frame(app);
    constexpr int steps = 4;
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        s.mouse = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        frame(app);
    }
    s.buttons[0] = false;
    frame(app);
}

// Looks the window up in Dear ImGui's live context to get its ID. It hashes "#CLOSE" with that ID
// as the seed and matches the result against the last frame's visible items.
bool GuiHarness::close_window(ShellApp& app, std::string_view window_name) {
    state_->make_current();
    const std::string name(window_name);
    ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
    if (window == nullptr) {
        ADD_FAILURE() << "no window \"" << window_name << "\"";
        return false;
    }
    // The title bar's close button is the window's "#CLOSE" item.
    const ImGuiID close_id = ImHashStr("#CLOSE", 0, window->ID);
    for (const HarnessItem& item : state_->last.items) {
        if (item.id == close_id && item.visible()) {
            // Uses the default options: the primary button with no modifiers.
            click_at(app, item.center());
            return true;
        }
    }
    ADD_FAILURE() << "window \"" << window_name << "\" shows no close button in the last frame:\n" << dump();
    return false;
}

// The key goes down, both as a raw event and in the IO key state, for one frame, then up in the
// next. The modifiers apply to both frames and are cleared afterwards. std::erase removes every
// copy of the key, so pressing a key that is already held also releases it.
void GuiHarness::press_key(ShellApp& app, Key key, Modifiers modifiers) {
    State& s = *state_;
    s.modifiers = modifiers;
    s.keys_down.push_back(key);
    RawInput press;
    press.events.emplace_back(KeyEvent{.key = key, .physical_key = key, .pressed = true, .modifiers = modifiers});
    frame(app, press);
    std::erase(s.keys_down, key);
    RawInput release;
    release.events.emplace_back(KeyEvent{.key = key, .physical_key = key, .pressed = false, .modifiers = modifiers});
    frame(app, release);
    s.modifiers = {};
}

const std::vector<OpenUrlRequest>& GuiHarness::open_url_requests() const { return state_->last.open_url_requests; }

bool GuiHarness::repaint_requested() const { return state_->last.repaint_requested; }

int GuiHarness::mouse_cursor() const { return state_->last.mouse_cursor; }

// Lists the windows, then the items, then the drawn elements, all from the last frame.
std::string GuiHarness::dump() const {
    std::ostringstream out;
    for (const HarnessWindow& window : state_->last.windows) {
        out << "window \"" << window.name << "\"" << (window.hidden ? " (hidden)" : "") << " [" << window.min.x
            << "," << window.min.y << " - " << window.max.x << "," << window.max.y << "]\n";
    }
    for (const HarnessItem& item : state_->last.items) {
        out << "  item \"" << item.label << "\" in \"" << item.window << "\"" << (item.disabled ? " disabled" : "")
            << (item.window_hidden ? " hidden" : "") << (item.clipped ? " clipped" : "")
            << (item.checked() ? " checked" : "") << " [" << item.min.x
            << "," << item.min.y << " - " << item.max.x << "," << item.max.y << "]\n";
    }
    // Indexed by the numeric DrawnKind value, and at() throws for any value past the fourth.
    constexpr std::array<const char*, 4> kinds{"text", "spinner", "image", "progress"};
    for (const HarnessDrawn& drawn : state_->last.drawn) {
        out << "  " << kinds.at(static_cast<std::size_t>(drawn.item.kind)) << " \"" << drawn.item.text << "\" in \""
            << drawn.window << "\"" << (drawn.disabled ? " disabled" : "") << (drawn.window_hidden ? " hidden" : "")
            << (drawn.item.italic ? " italic" : "") << "\n";
    }
    return out.str();
}

}  // namespace tarvok
