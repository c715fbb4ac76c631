#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/gui_context.h"
#include "text/color32.h"
#include "theme/visuals.h"

struct ImGuiContext;
struct ImRect;
typedef unsigned int ImGuiID;
typedef int ImGuiItemStatusFlags;

namespace tarvok {

// What a widget of our own drew where Dear ImGui registers no item (texts,
// the spinner, images, the progress bar): Dear ImGui hands plain text and
// progress bars to no hook, so the widgets report them here.
enum class DrawnKind { Text, Spinner, Image, ProgressBar };

struct DrawnItem {
    DrawnKind kind = DrawnKind::Text;
    // The text drawn; for an image its URI.
    std::string text;
    // Screen rectangle of the drawn element.
    Vec2 min;
    Vec2 max;
    // The colour given by the caller, if any (a log line's stored colour);
    // none when the style's text colour was used.
    std::optional<Color32> color;
    // The colour actually drawn with, Dear ImGui's packed ABGR form (style
    // alpha and the disabled fade included).
    unsigned int drawn_color = 0;
    TextStyle style = TextStyle::Body;
    bool italic = false;
    bool wrapped = false;
    // A wrapped text: the lines drawn, top to bottom (those in the clip
    // rectangle).
    std::vector<std::string> lines;
};

// Receives every item that Dear ImGui registers while the hooks are turned
// on, and every element that our widgets report. Attached to one Dear ImGui
// context; the context's current window and item flags describe the item at
// the moment of the call.
class ItemHookListener {
public:
    virtual ~ItemHookListener() = default;
    // An item took its place: `id` is never 0.
    virtual void item_added(ImGuiContext& ctx, const ImRect& bb, ImGuiID id) = 0;
    // The label and status flags of an item added just before.
    virtual void item_info(ImGuiContext& ctx, ImGuiID id, const char* label, ImGuiItemStatusFlags flags) = 0;
    // A text, spinner, image or progress bar drawn by our widgets.
    virtual void drawn(ImGuiContext& ctx, const DrawnItem& item) = 0;
    virtual void log(ImGuiContext& /*ctx*/, std::string_view /*line*/) {}
    // A label known for `id`, for Dear ImGui's own debugging tools; nullptr if none.
    virtual const char* debug_label(ImGuiContext& /*ctx*/, ImGuiID /*id*/) { return nullptr; }

protected:
    ItemHookListener() = default;
    ItemHookListener(const ItemHookListener&) = default;
    ItemHookListener& operator=(const ItemHookListener&) = default;
};

// Attaches `listener` to `ctx` (through ImGuiContext::TestEngine) and turns
// the hooks on; nullptr detaches and turns them off. Without a listener the
// hooks do nothing.
void attach_item_hook_listener(ImGuiContext* ctx, ItemHookListener* listener);
[[nodiscard]] ItemHookListener* item_hook_listener(ImGuiContext* ctx);

// Hands `item` to the listener of the current Dear ImGui context, if any.
void report_drawn(const DrawnItem& item);
// True when a listener of the current context wants reports (lets widgets
// skip building the report in production).
[[nodiscard]] bool reports_wanted();
// Gives the item added last a label (for items whose visible text is drawn
// apart from Dear ImGui's own label, such as our selectables and links),
// with `extra_status_flags` (ImGuiItemStatusFlags, e.g. checkable and
// checked) added to its status.
void report_item_label(std::string_view label, int extra_status_flags = 0);

}  // namespace tarvok
