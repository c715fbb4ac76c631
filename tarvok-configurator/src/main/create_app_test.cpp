#include "main/create_app.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include <imgui.h>
#include <imgui_internal.h>
#include <gtest/gtest.h>

#include "app/configurator_app.h"
#include "shared/shared_state.h"
#include "theme/imgui_style.h"
#include "theme/visuals.h"

namespace tarvok {
namespace {

using namespace std::chrono_literals;

class StandInTextures final : public TextureFactory {
public:
    ImTextureID create_texture(std::span<const std::uint8_t>, int, int) override {
        return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(++created_));
    }

private:
    int created_ = 0;
};

// A headless Dear ImGui context with the program's GUI context over it, as
// the window shell hands it to the creator: the toolkit's default style of
// the chosen mode already applied.
class CreateAppTest : public ::testing::Test {
protected:
    CreateAppTest() : imgui_(ImGui::CreateContext()), gui_(std::make_unique<GuiContext>(imgui_, &textures_)) {}
    ~CreateAppTest() override {
        if (app_) {
            wait_until_idle();
        }
        app_.reset();
        gui_.reset();  // before the Dear ImGui context it works on
        ImGui::DestroyContext(imgui_);
    }

    ConfiguratorApp& create(const Visuals& shell_default) {
        ctx_.set_visuals(shell_default);
        auto created = create_app(ctx_);
        app_.reset(dynamic_cast<ConfiguratorApp*>(created.release()));
        EXPECT_NE(app_, nullptr);
        return *app_;
    }

    void wait_until_idle() {
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (app_->busy() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_FALSE(app_->busy()) << "the device search did not end";
    }

    ImGuiContext* imgui_;
    StandInTextures textures_;
    std::unique_ptr<GuiContext> gui_;
    GuiContext& ctx_ = *gui_;
    std::unique_ptr<ConfiguratorApp> app_;
};

TEST_F(CreateAppTest, OwnStyleOfTheShellsModeReplacesTheDefault) {
    const std::pair<Visuals, Visuals> cases[] = {
        {toolkit_dark_visuals(), dark_visuals()},
        {toolkit_light_visuals(), light_visuals()},
    };
    for (const auto& [shell_default, own] : cases) {
        create(shell_default);
        EXPECT_EQ(ctx_.visuals(), own) << "dark: " << shell_default.dark_mode;
        // ...and Dear ImGui draws with it.
        ImGuiStyle expected = imgui_->Style;
        apply_visuals_to_imgui(own, expected);
        EXPECT_EQ(std::memcmp(expected.Colors, imgui_->Style.Colors, sizeof(expected.Colors)), 0);
        EXPECT_EQ(imgui_->Style.FrameRounding, expected.FrameRounding);
        wait_until_idle();
    }
}

// Only the dark-mode flag of the current style picks the style: a light
// style that was edited stays light.
TEST_F(CreateAppTest, DarkModeFlagAlonePicksTheStyle) {
    Visuals edited = toolkit_dark_visuals();
    edited.dark_mode = false;
    create(edited);
    EXPECT_EQ(ctx_.visuals(), light_visuals());
}

TEST_F(CreateAppTest, TextSizesAndImageLoaderAreSet) {
    create(toolkit_light_visuals());
    EXPECT_EQ(ctx_.text_size(TextStyle::Small), 11.5F);
    EXPECT_EQ(ctx_.text_size(TextStyle::Body), 15.0F);
    EXPECT_EQ(ctx_.text_size(TextStyle::Monospace), 13.5F);
    EXPECT_EQ(ctx_.text_size(TextStyle::Button), 15.0F);
    EXPECT_EQ(ctx_.text_size(TextStyle::Heading), 18.0F);
    EXPECT_TRUE(ctx_.has_png_loader());
    EXPECT_TRUE(ctx_.fonts_dirty());  // rebuilt at the new sizes before the first frame
}

TEST_F(CreateAppTest, AlreadyInstalledLoaderIsKept) {
    ctx_.install_png_loader();
    create(toolkit_light_visuals());
    EXPECT_TRUE(ctx_.has_png_loader());
}

TEST_F(CreateAppTest, FirstDeviceSearchStartsAtOnce) {
    ConfiguratorApp& app = create(toolkit_dark_visuals());
    // The search runs or has already run: either way it wrote its own status.
    wait_until_idle();
    const auto state = read_shared(app.shared);
    EXPECT_NE(state->status, "Initializing...");
    EXPECT_NE(state->status, "Searching for serial devices...");
}

TEST(InitialApp, HoldsOnlyItsOwnStateWithInitializingStatus) {
    const auto app = make_initial_app();
    {
        const auto state = read_shared(app->shared);
        EXPECT_EQ(state->status, "Initializing...");
        EXPECT_TRUE(state->devices.empty());
    }
    // The default object's state was released; no worker holds a reference yet.
    EXPECT_EQ(app->shared.use_count(), 1);
    EXPECT_FALSE(app->busy());
    EXPECT_FALSE(app->selected.has_value());
    EXPECT_FALSE(app->firmware_file.has_value());
    EXPECT_FALSE(app->receiver.has_value());
    EXPECT_EQ(app->sequence_index, 0U);
    EXPECT_FALSE(app->show_all);
    EXPECT_FALSE(app->show_about);
    EXPECT_FALSE(app->show_debugging);
}

}  // namespace
}  // namespace tarvok
