// A small program over the window shell for the shell's end-to-end tests
// under Xvfb: one window with a label, a button, the embedded device picture
// and logo, and counters of what the shell delivered.
//
//   e2e_shell_driver [--repaint] [--dark] [--report FILE]
//
// --repaint asks for another frame in every frame (as a spinner does);
// --dark starts with the toolkit's dark default style; --report writes after
// every frame one line "frames=N key_presses=K imgui_key_presses=I clicks=C
// dark=D" to FILE (rewritten each time). The same line goes to standard
// output when the window is closed.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <variant>

#include <imgui.h>

#include "gui/gui_context.h"
#include "gui/png.h"
#include "gui/resources.h"
#include "shell/run_shell.h"

namespace tarvok {
namespace {

struct DriverOptions {
    bool repaint = false;
    bool dark = false;
    std::string report_path;
};

struct Counters {
    long frames = 0;
    long key_presses = 0;        // raw key presses the input hook saw
    long imgui_key_presses = 0;  // presses of Space as Dear ImGui saw them
    long clicks = 0;             // clicks on the button
    bool dark = false;
};

std::string describe(const Counters& counters) {
    return "frames=" + std::to_string(counters.frames) +
           " key_presses=" + std::to_string(counters.key_presses) +
           " imgui_key_presses=" + std::to_string(counters.imgui_key_presses) +
           " clicks=" + std::to_string(counters.clicks) + " dark=" + (counters.dark ? "1" : "0");
}

class DriverApp final : public ShellApp {
public:
    DriverApp(const DriverOptions& options, Counters& counters) : options_(options), counters_(counters) {}

    void key_sequence_hook(GuiContext& /*ctx*/, const RawInput& input) override {
        for (const RawEvent& event : input.events) {
            if (const auto* key = std::get_if<KeyEvent>(&event);
                key != nullptr && key->pressed && !key->repeat) {
                ++counters_.key_presses;
            }
        }
    }

    void run_frame(GuiContext& ctx) override {
        ++counters_.frames;
        counters_.dark = ctx.visuals().dark_mode;
        const ImGuiIO& io = ImGui::GetIO();
        if (ImGui::IsKeyPressed(io.KeyMap[ImGuiKey_Space], false)) {
            ++counters_.imgui_key_presses;
        }
        ImGui::SetNextWindowPos(ImVec2(0.0F, 0.0F));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("driver", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
        ImGui::PushFont(ctx.font(TextStyle::Heading));
        ImGui::TextUnformatted("Shell driver");
        ImGui::PopFont();
        ImGui::TextUnformatted("\xE2\x98\x80 light  \xF0\x9F\x8C\x99 dark  \xEF\xBF\xBD  caf\xC3\xA9");
        // The button fills the window's top part so that a click in the
        // middle of the upper half always hits it.
        if (ImGui::Button("Click me", ImVec2(-1.0F, 120.0F))) {
            ++counters_.clicks;
        }
        const char* logo =
            ctx.visuals().dark_mode ? LOGO_WHITE_IMAGE_URI.data() : LOGO_BLACK_IMAGE_URI.data();
        for (const char* uri : {DEVICE_IMAGE_URI.data(), logo}) {
            if (const LoadedImage* image = ctx.image(uri)) {
                const float width = ImGui::GetContentRegionAvail().x;
                const float height =
                    width * static_cast<float>(image->height) / static_cast<float>(image->width);
                ImGui::Image(image->texture, ImVec2(width, height));
            }
        }
        ImGui::Text("frames %ld  keys %ld  clicks %ld", counters_.frames, counters_.key_presses,
                    counters_.clicks);
        ImGui::End();
        if (options_.repaint) {
            ctx.request_repaint();
        }
        report();
    }

private:
    void report() const {
        if (options_.report_path.empty()) {
            return;
        }
        const std::string temporary = options_.report_path + ".tmp";
        if (std::FILE* file = std::fopen(temporary.c_str(), "w")) {
            std::fprintf(file, "%s\n", describe(counters_).c_str());
            std::fclose(file);
            std::rename(temporary.c_str(), options_.report_path.c_str());
        }
    }

    DriverOptions options_;
    Counters& counters_;
};

int run(int argc, char** argv) {
    DriverOptions driver;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repaint") == 0) {
            driver.repaint = true;
        } else if (std::strcmp(argv[i], "--dark") == 0) {
            driver.dark = true;
        } else if (std::strcmp(argv[i], "--report") == 0 && i + 1 < argc) {
            driver.report_path = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--repaint] [--dark] [--report FILE]\n", argv[0]);
            return 2;
        }
    }

    WindowOptions options;
    options.app_id = "tarvok-shell-driver";
    auto icon = decode_png(app_icon_png());
    if (!icon) {
        std::fprintf(stderr, "icon: %s\n", icon.error().message().c_str());
        return 1;
    }
    options.icon = WindowIcon{std::move(icon->rgba), icon->width, icon->height};
    options.default_theme = driver.dark ? Theme::Dark : Theme::Light;

    Counters counters;
    const auto result =
        run_shell("TARvok Shell Driver", options, [&](GuiContext& ctx) -> std::unique_ptr<ShellApp> {
            ctx.install_png_loader();
            ctx.set_text_size(TextStyle::Body, 15.0F);
            ctx.set_text_size(TextStyle::Heading, 18.0F);
            return std::make_unique<DriverApp>(driver, counters);
        });
    if (!result) {
        std::fprintf(stderr, "Error: %s\n", result.error().debug_text().c_str());
        return 1;
    }
    std::printf("%s\n", describe(counters).c_str());
    return 0;
}

}  // namespace
}  // namespace tarvok

int main(int argc, char** argv) { return tarvok::run(argc, argv); }
