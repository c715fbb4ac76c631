#pragma once

#include <array>
#include <memory>

#include "gui/fonts.h"

struct ImFontAtlas;

namespace tarvok {

// A built font atlas and the fonts of the text styles in it.
struct BuiltFonts {
    std::unique_ptr<ImFontAtlas> atlas;
    FontSet set;

    BuiltFonts();
    ~BuiltFonts();
    BuiltFonts(const BuiltFonts&) = delete;
    BuiltFonts& operator=(const BuiltFonts&) = delete;
};

// Builds font atlases of the embedded fonts (build_font_atlas) on another
// thread, so that the caller can do other work meanwhile. One build at a
// time; a build still running when the builder goes is waited for.
class FontAtlasBuilder {
public:
    FontAtlasBuilder();
    ~FontAtlasBuilder();
    FontAtlasBuilder(const FontAtlasBuilder&) = delete;
    FontAtlasBuilder& operator=(const FontAtlasBuilder&) = delete;

    // Starts building an atlas at `sizes` (in pixels, indexed by TextStyle)
    // and returns at once; without a thread to spare it builds here. A
    // build started before, of sizes now out of date, is waited for first.
    void start(const std::array<float, 5>& sizes);
    // Waits for the build started last and hands its atlas over; nullptr
    // when no build was started.
    std::unique_ptr<BuiltFonts> finish();

private:
    struct Build;
    std::unique_ptr<Build> build_;
};

}  // namespace tarvok
