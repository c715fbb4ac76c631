/*
 * Checks GuiContext against a real Dear ImGui context and a texture factory that only counts its
 * calls. Each test gets a fresh fixture: the Dear ImGui context is created first, then the
 * GuiContext over it, and they are torn down in reverse order. The tests cover the visual record
 * and its copy in Dear ImGui's style, the text sizes with the dirty flag and built fonts, the
 * image cache's decode-once behaviour, and the requests that are handed out once.
 */
#include "gui/gui_context.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "gui/resources.h"
#include "theme/imgui_style.h"
#include "theme/visuals.h"

namespace tarvok {
namespace {

// Records how many textures were asked for and the shape of the last one, so the image tests can
// count cache misses.
class CountingTextures final : public TextureFactory {
public:
    ImTextureID create_texture(std::span<const std::uint8_t> rgba, int width, int height) override {
        ++created;
        last_size = rgba.size();
        last_width = width;
        last_height = height;
        // The running count serves as the texture id, so each texture gets a distinct non-null id
        // (1, 2, 3...), which the two logo textures must have to compare unequal.
        return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(created));
    }
    int created = 0;
    std::size_t last_size = 0;
    int last_width = 0;
    int last_height = 0;
};

class GuiContextTest : public ::testing::Test {
protected:
    GuiContextTest()
        : imgui_(ImGui::CreateContext()), ctx_(std::make_unique<GuiContext>(imgui_, &textures_)) {
        // Without an ini file name Dear ImGui neither reads nor writes saved window settings, so
        // tests do not depend on files on disk.
        ImGui::GetIO().IniFilename = nullptr;
    }
    ~GuiContextTest() override {
        // The GuiContext must go first: its destructor puts Dear ImGui's own atlas back into
        // io.Fonts, and DestroyContext then frees that atlas rather than one the GuiContext owns.
        ctx_.reset();
        ImGui::DestroyContext(imgui_);
    }
    GuiContextTest(const GuiContextTest&) = delete;
    GuiContextTest& operator=(const GuiContextTest&) = delete;

    // Body and Button get the same size, 15, which the font tests rely on to see one shared font
    // and an italic face for both. Heading keeps its default of 18.
    void set_program_sizes() {
        ctx_->set_text_size(TextStyle::Small, 11.5F);
        ctx_->set_text_size(TextStyle::Body, 15.0F);
        ctx_->set_text_size(TextStyle::Monospace, 13.5F);
        ctx_->set_text_size(TextStyle::Button, 15.0F);
        ctx_->set_text_size(TextStyle::Heading, 18.0F);
    }

    // Declaration order matters: imgui_ and textures_ exist before ctx_ is built from them in the
    // constructor's initialiser list.
    ImGuiContext* imgui_;
    CountingTextures textures_;
    std::unique_ptr<GuiContext> ctx_;
};

TEST_F(GuiContextTest, SetVisualsKeepsTheRecordAndWritesImGuiStyle) {
    const Visuals light = light_visuals();
    ctx_->set_visuals(light);
    EXPECT_EQ(ctx_->visuals(), light);

    // The expected style starts as a copy of the live one, so fields that apply_visuals_to_imgui
    // leaves alone (such as the frame padding) match trivially.
    ImGuiStyle expected = imgui_->Style;
    apply_visuals_to_imgui(light, expected);
    // Colours are compared component by component over all ImGuiCol_COUNT entries.
    for (int i = 0; i < ImGuiCol_COUNT; ++i) {
        const ImVec4 got = imgui_->Style.Colors[i];
        const ImVec4 want = expected.Colors[i];
        EXPECT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z && got.w == want.w)
            << "colour " << i;
    }
    EXPECT_EQ(imgui_->Style.WindowRounding, expected.WindowRounding);

    // Switching back to the dark record must change the style again: the window background's red
    // component differs from the light one.
    ctx_->set_visuals(dark_visuals());
    EXPECT_TRUE(ctx_->visuals().dark_mode);
    EXPECT_NE(imgui_->Style.Colors[ImGuiCol_WindowBg].x, expected.Colors[ImGuiCol_WindowBg].x);
}

// The constructor fills every style from the defaults, and fonts_dirty_ starts true, so fonts are
// dirty and absent until the first build.
TEST_F(GuiContextTest, AllFiveTextStylesExistAndSizeChangesMarkFontsDirty) {
    for (const TextStyle style :
         {TextStyle::Small, TextStyle::Body, TextStyle::Monospace, TextStyle::Button, TextStyle::Heading}) {
        EXPECT_TRUE(ctx_->has_text_style(style));
        EXPECT_GT(ctx_->text_size(style), 0.0F);
    }
    EXPECT_TRUE(ctx_->fonts_dirty());
    EXPECT_EQ(ctx_->font(TextStyle::Body), nullptr);
    ctx_->build_fonts();
    EXPECT_FALSE(ctx_->fonts_dirty());
    // Setting the size a style already has leaves the slot unchanged, so the dirty flag stays
    // false.
    ctx_->set_text_size(TextStyle::Body, ctx_->text_size(TextStyle::Body));
    EXPECT_FALSE(ctx_->fonts_dirty()) << "an unchanged size needs no rebuild";
    // 18 + 1 = 19 differs from the stored heading size, so the slot changes and the fonts become
    // dirty.
    ctx_->set_text_size(TextStyle::Heading, 18.0F + 1.0F);
    EXPECT_TRUE(ctx_->fonts_dirty());
    EXPECT_EQ(ctx_->text_size(TextStyle::Heading), 19.0F);
}

TEST_F(GuiContextTest, FontsHaveTheStyleSizesAndTheSymbolsTheProgramShows) {
    set_program_sizes();
    ctx_->build_fonts();
    const std::array<std::pair<TextStyle, float>, 5> sizes{{
        {TextStyle::Small, 11.5F},
        {TextStyle::Body, 15.0F},
        {TextStyle::Monospace, 13.5F},
        {TextStyle::Button, 15.0F},
        {TextStyle::Heading, 18.0F},
    }};
    for (const auto& [style, size] : sizes) {
        SCOPED_TRACE(static_cast<int>(style));
        ImFont* font = ctx_->font(style);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->FontSize, size);
        // Every style's font must hold each of these code points itself; FindGlyphNoFallback
        // returns null instead of substituting the fallback glyph.
        for (const ImWchar c : {ImWchar{'A'}, ImWchar{0xE9}, ImWchar{0x2026}, ImWchar{0xFFFD},
                                ImWchar{0x2600}, ImWchar{0x1F319}}) {
            EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << "U+" << std::hex << c;
        }
    }
    EXPECT_EQ(ctx_->font(TextStyle::Body), ctx_->font(TextStyle::Button)) << "equal sizes share a font";
    EXPECT_NE(ctx_->font(TextStyle::Body), ctx_->font(TextStyle::Monospace));
    EXPECT_EQ(ImGui::GetIO().FontDefault, ctx_->font(TextStyle::Body));

    // The italic face is built at the body size, 15, so font() returns it for Body:
    // text_size(Body) equals italic_size and Body is not Monospace.
    ImFont* italic = ctx_->font(TextStyle::Body, true);
    ASSERT_NE(italic, nullptr);
    EXPECT_NE(italic, ctx_->font(TextStyle::Body));
    EXPECT_EQ(italic->FontSize, 15.0F);
    EXPECT_NE(italic->FindGlyphNoFallback(0x1F319), nullptr);
    // Styles of another size have no italic face: they keep the upright one.
    EXPECT_EQ(ctx_->font(TextStyle::Heading, true), ctx_->font(TextStyle::Heading));
}

// Raising Button from 15 to 16 after a build gives it its own font on the next build, while Body
// stays at 15.
TEST_F(GuiContextTest, RebuildingFontsFollowsChangedSizes) {
    set_program_sizes();
    ctx_->build_fonts();
    ctx_->set_text_size(TextStyle::Button, 16.0F);
    ctx_->build_fonts();
    ASSERT_NE(ctx_->font(TextStyle::Button), nullptr);
    EXPECT_EQ(ctx_->font(TextStyle::Button)->FontSize, 16.0F);
    EXPECT_NE(ctx_->font(TextStyle::Button), ctx_->font(TextStyle::Body));
    EXPECT_EQ(ctx_->font(TextStyle::Body)->FontSize, 15.0F);
}

TEST_F(GuiContextTest, ImagesNeedTheLoaderAndAreDecodedOnceByUri) {
    // Before install_png_loader the cache has no pending decodes, so every look-up returns null.
    EXPECT_EQ(ctx_->image(DEVICE_IMAGE_URI), nullptr) << "no loader installed yet";
    EXPECT_FALSE(ctx_->has_png_loader());
    ctx_->install_png_loader();
    EXPECT_TRUE(ctx_->has_png_loader());

    const LoadedImage* device = ctx_->image(DEVICE_IMAGE_URI);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->width, 1465);
    EXPECT_EQ(device->height, 465);
    EXPECT_NE(device->texture, nullptr);
    EXPECT_EQ(textures_.created, 1);
    // The factory receives 4 bytes per pixel: 1465 × 465 = 681,225 pixels, times 4 = 2,724,900
    // bytes.
    EXPECT_EQ(textures_.last_size, 1465U * 465U * 4U);

    // A second look-up finds the stored entry and returns the same pointer without making another
    // texture.
    EXPECT_EQ(ctx_->image(DEVICE_IMAGE_URI), device);
    EXPECT_EQ(textures_.created, 1) << "a second look-up uses the cache";

    const LoadedImage* black = ctx_->image(LOGO_BLACK_IMAGE_URI);
    const LoadedImage* white = ctx_->image(LOGO_WHITE_IMAGE_URI);
    ASSERT_NE(black, nullptr);
    ASSERT_NE(white, nullptr);
    EXPECT_NE(black->texture, white->texture);
    EXPECT_EQ(black->width, 287);
    EXPECT_EQ(white->height, 32);
    // Three textures in all: the device image and the two logos.
    EXPECT_EQ(textures_.created, 3);

    // A URI with no embedded image is stored as an empty entry of width 0; the repeated look-up
    // finds that entry, returns null and makes no texture, so the count stays at 3.
    EXPECT_EQ(ctx_->image("bytes://../res/missing.png"), nullptr);
    EXPECT_EQ(ctx_->image("bytes://../res/missing.png"), nullptr);
    EXPECT_EQ(textures_.created, 3);
}

TEST_F(GuiContextTest, RequestsAreTakenOnce) {
    EXPECT_FALSE(ctx_->take_repaint_request());
    // The repaint request is a single flag, so two requests are taken as one, and the take clears
    // it.
    ctx_->request_repaint();
    ctx_->request_repaint();
    EXPECT_TRUE(ctx_->take_repaint_request());
    EXPECT_FALSE(ctx_->take_repaint_request());

    ctx_->open_url("https://example.com/", true);
    ctx_->open_url("mailto:someone@example.com", false);
    const std::vector<OpenUrlRequest> expected{{"https://example.com/", true},
                                               {"mailto:someone@example.com", false}};
    // URL requests come back in the order they were filed, and taking them leaves the list empty.
    EXPECT_EQ(ctx_->take_open_url_requests(), expected);
    EXPECT_TRUE(ctx_->take_open_url_requests().empty());

    ctx_->set_frame_cause("input");
    EXPECT_EQ(ctx_->frame_cause(), "input");
}

}  // namespace
}  // namespace tarvok
