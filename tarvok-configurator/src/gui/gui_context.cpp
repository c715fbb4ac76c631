#include "gui/gui_context.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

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

GuiContext::GuiContext(ImGuiContext* imgui, TextureFactory* textures)
    : imgui_(imgui), visuals_(toolkit_dark_visuals()), original_atlas_(imgui->IO.Fonts), images_(textures) {
    for (std::size_t i = 0; i < text_sizes_.size(); ++i) {
        text_sizes_[i] = DEFAULT_TEXT_SIZES[i];
    }
    apply_visuals_to_imgui(visuals_, imgui_->Style);
    apply_frame_padding();
}

GuiContext::~GuiContext() {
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
    std::array<float, 5> sizes{};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        sizes[i] = text_sizes_[i].value_or(DEFAULT_TEXT_SIZES[i]);
    }
    // A size set from now on makes the fonts dirty again.
    fonts_dirty_ = false;
    font_builder_.start(sizes);
}

bool GuiContext::finish_building_fonts() {
    std::unique_ptr<BuiltFonts> fonts = font_builder_.finish();
    if (!fonts) {
        return false;
    }
    imgui_->IO.Fonts = fonts->atlas.get();
    imgui_->IO.FontDefault = fonts->set.regular[index(TextStyle::Body)];
    // The atlas in force until now is freed only after it is replaced.
    fonts_ = std::move(fonts);
    return true;
}

bool GuiContext::take_repaint_request() { return std::exchange(repaint_requested_, false); }

void GuiContext::open_url(std::string url, bool new_tab) {
    open_url_requests_.push_back(OpenUrlRequest{std::move(url), new_tab});
}

std::vector<OpenUrlRequest> GuiContext::take_open_url_requests() {
    return std::exchange(open_url_requests_, {});
}

}  // namespace tarvok
