#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/font_atlas_builder.h"
#include "gui/image_cache.h"
#include "theme/visuals.h"

struct ImGuiContext;
struct ImFont;
struct ImFontAtlas;

namespace tarvok {

enum class TextStyle { Small, Body, Monospace, Button, Heading };

// A request to open an address in the desktop's default program for it.
struct OpenUrlRequest {
    std::string url;
    bool new_tab = false;
    friend bool operator==(const OpenUrlRequest&, const OpenUrlRequest&) = default;
};

// The program's GUI context over one Dear ImGui context: the current visual
// style record, the text styles and their fonts (built by a FontAtlasBuilder),
// the images (an ImageCache), and the requests that the window shell carries
// out after the frame (another frame at once, opening URLs). The shell owns
// it and hands it to the application.
class GuiContext {
public:
    GuiContext(ImGuiContext* imgui, TextureFactory* textures);
    ~GuiContext();
    GuiContext(const GuiContext&) = delete;
    GuiContext& operator=(const GuiContext&) = delete;

    [[nodiscard]] ImGuiContext* imgui() const { return imgui_; }

    // The visual style in force. Setting it also writes it onto Dear ImGui's
    // style at once, so that everything drawn afterwards uses it.
    [[nodiscard]] const Visuals& visuals() const { return visuals_; }
    void set_visuals(const Visuals& visuals);

    // Text styles and their sizes in points. Changing a size rebuilds the
    // fonts before the next frame (the shell asks fonts_dirty()).
    [[nodiscard]] bool has_text_style(TextStyle style) const;
    [[nodiscard]] float text_size(TextStyle style) const;
    void set_text_size(TextStyle style, float size);
    // The font of a text style, in italics when asked; nullptr before the
    // fonts are built.
    [[nodiscard]] ImFont* font(TextStyle style, bool italic = false) const;
    [[nodiscard]] bool fonts_dirty() const { return fonts_dirty_; }

    // The height of an interactive widget (a button, a menu title, a combo
    // box) in points. Dear ImGui's vertical frame padding follows from it and
    // the body text size, so that a widget with one line of body text is
    // exactly this high.
    static constexpr float INTERACTION_HEIGHT = 18.0F;
    [[nodiscard]] float interaction_height() const { return INTERACTION_HEIGHT; }
    // Builds the font atlas for the current sizes (embedded fonts) and puts
    // it in force as Dear ImGui's atlas (io.Fonts). The caller uploads the
    // atlas texture afterwards. Call between frames.
    void build_fonts();
    // The same in two steps, so that the caller can do other work while the
    // atlas is built on another thread: start_building_fonts() takes the
    // current sizes and returns at once, finish_building_fonts() waits for
    // the atlas and puts it in force (false when no build was started).
    void start_building_fonts();
    bool finish_building_fonts();

    // The PNG image loader: installed once; images under "bytes://" URIs are
    // decoded from the program's embedded resources and cached. Installing it
    // starts decoding the embedded images in the background, so that the
    // first frame that shows them finds them ready; a texture is made on the
    // first use, on the GUI thread.
    void install_png_loader() { images_.start_decoding(); }
    [[nodiscard]] bool has_png_loader() const { return images_.started(); }
    // The image under `uri`, or nullptr when there is no loader or no such resource.
    const LoadedImage* image(std::string_view uri) { return images_.image(uri); }

    // Asks the shell for another frame at once (the spinner does).
    void request_repaint() { repaint_requested_ = true; }
    bool take_repaint_request();

    // The environment that programs started for the user (the URL opener, a
    // file dialog program) get: "NAME=value" entries, the environment the
    // program was started with, before it set anything for itself. None:
    // this process's environment as it is.
    [[nodiscard]] const std::optional<std::vector<std::string>>& child_environment() const {
        return child_environment_;
    }
    void set_child_environment(std::optional<std::vector<std::string>> environment) {
        child_environment_ = std::move(environment);
    }

    // Files a request to open `url`; the shell carries it out after the frame.
    void open_url(std::string url, bool new_tab);
    std::vector<OpenUrlRequest> take_open_url_requests();

    // Why the current frame is drawn (input, a repaint request, a resize...),
    // kept by the shell for the Debugging window's inspection panel.
    void set_frame_cause(std::string cause) { frame_cause_ = std::move(cause); }
    [[nodiscard]] const std::string& frame_cause() const { return frame_cause_; }

private:
    // Writes the frame padding that gives the interaction height for the
    // current body text size onto Dear ImGui's style.
    void apply_frame_padding();

    ImGuiContext* imgui_;
    Visuals visuals_;
    std::array<std::optional<float>, 5> text_sizes_;
    // Dear ImGui's own atlas, put back when this context goes: the context
    // frees whatever atlas io.Fonts names when it is destroyed.
    ImFontAtlas* original_atlas_ = nullptr;
    std::unique_ptr<BuiltFonts> fonts_;
    FontAtlasBuilder font_builder_;
    bool fonts_dirty_ = true;
    ImageCache images_;
    bool repaint_requested_ = false;
    std::vector<OpenUrlRequest> open_url_requests_;
    std::string frame_cause_;
    std::optional<std::vector<std::string>> child_environment_;
};

}  // namespace tarvok
