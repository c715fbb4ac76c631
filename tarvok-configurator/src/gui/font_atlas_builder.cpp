/*
 * Runs build_font_atlas on a std::async thread and hands the result back through a future held in
 * Build. start first waits for any earlier build and then replaces it. finish takes the result and
 * clears the slot. The destructor waits, so no build thread outlives the builder.
 */
#include "gui/font_atlas_builder.h"

#include <future>
#include <system_error>

#include <imgui.h>

namespace tarvok {

namespace {

// Taken by value, so the build works on its own copy of the sizes.
std::unique_ptr<BuiltFonts> build_fonts(std::array<float, 5> sizes) {
    auto fonts = std::make_unique<BuiltFonts>();
    fonts->atlas = std::make_unique<ImFontAtlas>();
    fonts->set = build_font_atlas(*fonts->atlas, sizes);
    return fonts;
}

}  // namespace

BuiltFonts::BuiltFonts() = default;
BuiltFonts::~BuiltFonts() = default;

// An atlas being built on another thread.
struct FontAtlasBuilder::Build {
    std::future<std::unique_ptr<BuiltFonts>> result;
};

FontAtlasBuilder::FontAtlasBuilder() = default;

FontAtlasBuilder::~FontAtlasBuilder() {
    if (build_) {
        build_->result.wait();
    }
}

void FontAtlasBuilder::start(const std::array<float, 5>& sizes) {
    if (build_) {
        // A build of sizes that are already out of date.
        build_->result.wait();
    }
    auto build = std::make_unique<Build>();
    try {
        // Starting the thread throws std::system_error when none can be created. In that case the
        // fallback builds at once and stores the result in a ready future, so finish works the
        // same either way.
        build->result = std::async(std::launch::async, &build_fonts, sizes);
    } catch (const std::system_error&) {
        // No thread to spare: build here.
        std::promise<std::unique_ptr<BuiltFonts>> done;
        done.set_value(build_fonts(sizes));
        build->result = done.get_future();
    }
    build_ = std::move(build);
}

std::unique_ptr<BuiltFonts> FontAtlasBuilder::finish() {
    if (!build_) {
        return nullptr;
    }
    std::unique_ptr<BuiltFonts> fonts = build_->result.get();
    build_.reset();
    return fonts;
}

}  // namespace tarvok
