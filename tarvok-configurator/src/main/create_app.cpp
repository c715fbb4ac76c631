#include "main/create_app.h"

#include <array>
#include <utility>

#include <fmt/core.h>

#include "shared/fatal.h"
#include "shared/shared_state.h"
#include "theme/visuals.h"

namespace tarvok {
namespace {

struct TextSize {
    TextStyle style;
    const char* name;
    float size;
};

// In the order in which they are set.
constexpr std::array<TextSize, 5> TEXT_SIZES = {{
    {TextStyle::Small, "small", 11.5F},
    {TextStyle::Body, "body", 15.0F},
    {TextStyle::Monospace, "monospace", 13.5F},
    {TextStyle::Button, "button", 15.0F},
    {TextStyle::Heading, "heading", 18.0F},
}};

void install_image_loaders(GuiContext& ctx) {
    if (!ctx.has_png_loader()) {
        ctx.install_png_loader();
    }
}

// The shell has given the context the toolkit's default style of the chosen
// mode; the program's own style of that mode replaces it.
void apply_own_style(GuiContext& ctx) {
    ctx.set_visuals(ctx.visuals().dark_mode ? dark_visuals() : light_visuals());
    set_text_sizes(ctx);
}

}  // namespace

void set_text_sizes(GuiContext& ctx) {
    for (const TextSize& entry : TEXT_SIZES) {
        if (!ctx.has_text_style(entry.style)) {
            fatal_fault(fmt::format("Setting text sizes: no {} text style", entry.name));
        }
        ctx.set_text_size(entry.style, entry.size);
    }
}

std::unique_ptr<ConfiguratorApp> make_initial_app() {
    SharedStateHandle shared(SharedState{.devices = {}, .status = "Initializing..."});
    auto app = std::make_unique<ConfiguratorApp>();
    release_shared(std::exchange(app->shared, std::move(shared)));
    return app;
}

std::unique_ptr<ShellApp> create_app(GuiContext& ctx) {
    install_image_loaders(ctx);
    apply_own_style(ctx);
    auto app = make_initial_app();
    app->start_device_search();
    return app;
}

}  // namespace tarvok
