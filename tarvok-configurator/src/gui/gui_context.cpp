#include "gui/gui_context.h"

#include <algorithm>
#include <cstddef>
#include <future>
#include <memory>
#include <system_error>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

#include "gui/fonts.h"
#include "gui/png.h"
#include "gui/resources.h"
#include "theme/imgui_style.h"

namespace tarvok {

namespace {

constexpr std::size_t index(TextStyle style) { return static_cast<std::size_t>(style); }

// The toolkit's own sizes of the five text styles, before the application
// sets its own.
constexpr std::array<float, 5> DEFAULT_TEXT_SIZES{
    9.0F,   // small
    12.5F,  // body
    12.0F,  // monospace
    12.5F,  // button
    18.0F,  // heading
};

}  // namespace

// A built atlas and the fonts of the text styles in it.
struct GuiContext::Fonts {
    std::unique_ptr<ImFontAtlas> atlas;
    FontSet set;

    static std::unique_ptr<Fonts> build(std::array<float, 5> sizes) {
        auto fonts = std::make_unique<Fonts>();
        fonts->atlas = std::make_unique<ImFontAtlas>();
        fonts->set = build_font_atlas(*fonts->atlas, sizes);
        return fonts;
    }
};

// An atlas being built on another thread.
struct GuiContext::FontBuild {
    std::future<std::unique_ptr<Fonts>> result;
};

namespace {

// The pixels of an embedded image; nothing when the URI names none or its
// data does not decode. Held behind a pointer: the result crosses threads.
std::shared_ptr<const DecodedImage> decode_embedded(std::string_view uri) {
    const auto png = embedded_image(uri);
    if (!png) {
        return nullptr;
    }
    auto decoded = decode_png(*png);
    if (!decoded) {
        return nullptr;
    }
    return std::make_shared<const DecodedImage>(std::move(*decoded));
}

}  // namespace

// Decodes of the embedded images that run in the background, by URI.
struct GuiContext::PendingDecodes {
    std::map<std::string, std::future<std::shared_ptr<const DecodedImage>>, std::less<>> by_uri;

    // The decoded image of `uri`: the background result when there is one
    // (waiting for it if need be), else decoded now.
    std::shared_ptr<const DecodedImage> take(std::string_view uri) {
        const auto found = by_uri.find(uri);
        if (found == by_uri.end()) {
            return decode_embedded(uri);
        }
        auto decoded = found->second.get();
        by_uri.erase(found);
        return decoded;
    }
};

GuiContext::GuiContext(ImGuiContext* imgui, TextureFactory* textures)
    : imgui_(imgui), textures_(textures), visuals_(default_dark_visuals()), original_atlas_(imgui->IO.Fonts) {
    for (std::size_t i = 0; i < text_sizes_.size(); ++i) {
        text_sizes_[i] = DEFAULT_TEXT_SIZES[i];
    }
    apply_visuals_to_imgui(visuals_, imgui_->Style);
    apply_frame_padding();
}

GuiContext::~GuiContext() {
    if (font_build_) {
        font_build_->result.wait();
    }
    imgui_->IO.Fonts = original_atlas_;
    imgui_->IO.FontDefault = nullptr;
}

void GuiContext::set_visuals(const Visuals& visuals) {
    visuals_ = visuals;
    apply_visuals_to_imgui(visuals_, imgui_->Style);
}

bool GuiContext::has_text_style(TextStyle style) const {
    return index(style) < text_sizes_.size() && text_sizes_[index(style)].has_value();
}

float GuiContext::text_size(TextStyle style) const {
    return has_text_style(style) ? *text_sizes_[index(style)] : 0.0F;
}

void GuiContext::set_text_size(TextStyle style, float size) {
    auto& slot = text_sizes_.at(index(style));
    if (slot != size) {
        slot = size;
        fonts_dirty_ = true;
    }
    if (style == TextStyle::Body) {
        apply_frame_padding();
    }
}

void GuiContext::apply_frame_padding() {
    const float body = text_size(TextStyle::Body);
    imgui_->Style.FramePadding.y = std::max(0.0F, (INTERACTION_HEIGHT - body) * 0.5F);
}

ImFont* GuiContext::font(TextStyle style, bool italic) const {
    if (!fonts_) {
        return nullptr;
    }
    const FontSet& set = fonts_->set;
    // The italic font is built at the body size; it serves every style of
    // that size (body and button), the others keep their upright font.
    if (italic && set.italic != nullptr && text_size(style) == set.italic_size &&
        style != TextStyle::Monospace) {
        return set.italic;
    }
    return set.regular.at(index(style));
}

void GuiContext::build_fonts() {
    start_building_fonts();
    finish_building_fonts();
}

void GuiContext::start_building_fonts() {
    if (font_build_) {
        // A build of sizes that are already out of date.
        font_build_->result.wait();
    }
    std::array<float, 5> sizes{};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        sizes[i] = text_sizes_[i].value_or(DEFAULT_TEXT_SIZES[i]);
    }
    // A size set from now on makes the fonts dirty again.
    fonts_dirty_ = false;
    auto build = std::make_unique<FontBuild>();
    try {
        build->result = std::async(std::launch::async, &Fonts::build, sizes);
    } catch (const std::system_error&) {
        // No thread to spare: build here.
        std::promise<std::unique_ptr<Fonts>> done;
        done.set_value(Fonts::build(sizes));
        build->result = done.get_future();
    }
    font_build_ = std::move(build);
}

bool GuiContext::finish_building_fonts() {
    if (!font_build_) {
        return false;
    }
    std::unique_ptr<Fonts> fonts = font_build_->result.get();
    font_build_.reset();
    imgui_->IO.Fonts = fonts->atlas.get();
    imgui_->IO.FontDefault = fonts->set.regular[index(TextStyle::Body)];
    // The atlas in force until now is freed only after it is replaced.
    fonts_ = std::move(fonts);
    return true;
}

void GuiContext::install_png_loader() {
    if (png_loader_installed_) {
        return;
    }
    png_loader_installed_ = true;
    auto pending = std::make_unique<PendingDecodes>();
    for (const std::string_view uri : EMBEDDED_IMAGE_URIS) {
        try {
            pending->by_uri.emplace(std::string(uri), std::async(std::launch::async, decode_embedded, uri));
        } catch (const std::system_error&) {
            // No thread to spare: the image is decoded when first asked for.
        }
    }
    pending_decodes_ = std::move(pending);
}

const LoadedImage* GuiContext::image(std::string_view uri) {
    if (!png_loader_installed_) {
        return nullptr;
    }
    auto found = images_.find(uri);
    if (found == images_.end()) {
        const std::shared_ptr<const DecodedImage> decoded = pending_decodes_->take(uri);
        // Decoded once: a URI that does not decode is remembered as such (an
        // empty entry) and not tried again.
        LoadedImage loaded;
        if (decoded) {
            loaded.width = decoded->width;
            loaded.height = decoded->height;
            if (textures_ != nullptr) {
                loaded.texture = textures_->create_texture(decoded->rgba, decoded->width, decoded->height);
            }
        }
        found = images_.emplace(std::string(uri), loaded).first;
    }
    return found->second.width > 0 ? &found->second : nullptr;
}

bool GuiContext::take_repaint_request() { return std::exchange(repaint_requested_, false); }

void GuiContext::open_url(std::string url, bool new_tab) {
    open_url_requests_.push_back(OpenUrlRequest{std::move(url), new_tab});
}

std::vector<OpenUrlRequest> GuiContext::take_open_url_requests() {
    return std::exchange(open_url_requests_, {});
}

}  // namespace tarvok
