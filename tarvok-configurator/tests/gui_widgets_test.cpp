// The shared widgets and the GUI harness that watches them, on a small
// application of their own.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/widgets.h"
#include "gui_harness.h"
#include "imgui.h"

namespace tarvok {
namespace {

// An application whose whole frame is one window drawn by a test.
class WidgetApp final : public ShellApp {
public:
    explicit WidgetApp(std::function<void(GuiContext&)> draw) : draw_(std::move(draw)) {}
    // Each frame opens one undecorated 400 by 300 window named "widgets" at the origin and lets
    // the test's callback fill it, so the harness's lookups by window name find the test's items
    // there.
    void run_frame(GuiContext& ctx) override {
        ImGui::SetNextWindowPos(ImVec2(0.0F, 0.0F));
        ImGui::SetNextWindowSize(ImVec2(400.0F, 300.0F));
        ImGui::Begin("widgets", nullptr, ImGuiWindowFlags_NoDecoration);
        draw_(ctx);
        ImGui::End();
    }
    // Every raw event of the frame is kept, in arrival order and unfiltered, so a test can check
    // that both presses and releases reached the hook.
    void key_sequence_hook(GuiContext& /*ctx*/, const RawInput& input) override {
        for (const RawEvent& event : input.events) {
            events.push_back(event);
        }
    }
    std::vector<RawEvent> events;

private:
    std::function<void(GuiContext&)> draw_;
};

TEST(GuiWidgets, LabelsAreReportedLiterallyWithTheirLook) {
    GuiHarness harness;
    WidgetApp app([](GuiContext& ctx) {
        label("100% ##literal");
        label_colored("warned", Color32::rgb(255, 100, 0));
        wrapped_label("wrapped text");
        italic_label(ctx, "slanted");
        heading(ctx, "Big");
        ImGui::BeginDisabled();
        label("faded");
        ImGui::EndDisabled();
    });
    harness.frames(app, 2);

    // The texts come back as written: "##" is not cut off and "%" is not read as a format sign.
    EXPECT_EQ(harness.texts("widgets"),
              (std::vector<std::string>{"100% ##literal", "warned", "wrapped text", "slanted", "Big", "faded"}));
    const HarnessDrawn* plain = harness.find_text("100% ##literal");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->item.color.has_value());
    EXPECT_FALSE(plain->disabled);
    // A width beyond that of "100% " shows that the part after "##" was drawn as well.
    EXPECT_GT(plain->item.max.x - plain->item.min.x, ImGui::CalcTextSize("100% ").x) << "drawn whole";
    EXPECT_EQ(harness.find_text("warned")->item.color, Color32::rgb(255, 100, 0));
    EXPECT_TRUE(harness.find_text("wrapped text")->item.wrapped);
    EXPECT_TRUE(harness.find_text("slanted")->item.italic);
    EXPECT_EQ(harness.find_text("Big")->item.style, TextStyle::Heading);
    EXPECT_NEAR(harness.find_text("Big")->item.max.y - harness.find_text("Big")->item.min.y, 18.0F, 0.5F);
    EXPECT_TRUE(harness.find_text("faded")->disabled);
}

// The callback sets `chosen` only inside the frame in which the click lands, so the row's checked
// state can show only in a frame drawn after that one.
TEST(GuiWidgets, SelectableReportsItsTextAndSelection) {
    GuiHarness harness;
    int clicks = 0;
    bool chosen = false;
    WidgetApp app([&](GuiContext& /*ctx*/) {
        if (selectable(harness.ctx(), "COM3 ## USB", chosen)) {
            ++clicks;
            chosen = true;
        }
        ImGui::SameLine();
        selectable(harness.ctx(), "other", false);
    });
    harness.frames(app, 2);
    EXPECT_FALSE(harness.item("COM3 ## USB").checked());
    ASSERT_TRUE(harness.click(app, "COM3 ## USB"));
    EXPECT_EQ(clicks, 1);
    // This extra frame draws the selectable again with `chosen` now true.
    harness.frame(app);
    EXPECT_TRUE(harness.item("COM3 ## USB").checked());
    EXPECT_FALSE(harness.item("other").checked());
    EXPECT_LT(harness.item("COM3 ## USB").max.x, harness.item("other").max.x) << "laid out in one row";
}

// Worked: 1465 by 465 capped at 256 wide gives 256 * 465 / 1465, about 81.26 high. A 200-wide box
// caps the width at 200 instead. A 40-high box caps the height and keeps the ratio of the sides.
TEST(GuiWidgets, ImageFitKeepsTheAspectWithinItsBox) {
    const Vec2 picture{1465.0F, 465.0F};
    ImageOptions options;
    options.max_size.x = 256.0F;
    const Vec2 wide = fitted_size(picture, {404.0F, 300.0F}, options);
    EXPECT_FLOAT_EQ(wide.x, 256.0F);
    EXPECT_NEAR(wide.y, 81.26F, 0.01F);
    const Vec2 narrow = fitted_size(picture, {200.0F, 300.0F}, options);
    EXPECT_FLOAT_EQ(narrow.x, 200.0F);
    const Vec2 low = fitted_size(picture, {404.0F, 40.0F}, options);
    EXPECT_FLOAT_EQ(low.y, 40.0F);
    EXPECT_NEAR(low.x / low.y, picture.x / picture.y, 0.001F);

    ImageOptions logo;
    // With fit_fraction 0.8 in y, the 21-high bar allows 16.8. The width then follows the aspect
    // as 287 * 16.8 / 32, about 150.7, which fits within 300.
    logo.fit_fraction = {1.0F, 0.8F};
    const Vec2 in_bar = fitted_size({287.0F, 32.0F}, {300.0F, 21.0F}, logo);
    EXPECT_FLOAT_EQ(in_bar.y, 16.8F);
    EXPECT_FLOAT_EQ(in_bar.x, 287.0F * 16.8F / 32.0F);
    logo.maintain_aspect = false;
    const Vec2 stretched = fitted_size({287.0F, 32.0F}, {300.0F, 21.0F}, logo);
    EXPECT_FLOAT_EQ(stretched.x, 300.0F);
    EXPECT_FLOAT_EQ(stretched.y, 16.8F);
    // A box of negative width yields a width of 0.
    EXPECT_EQ(fitted_size({287.0F, 32.0F}, {-5.0F, 21.0F}, logo).x, 0.0F);
}

// The repaint request lasts only for frames that draw the spinner: the next frame without it
// reports none.
TEST(GuiWidgets, SpinnerAsksForAnotherFrame) {
    GuiHarness harness;
    bool spinning = true;
    WidgetApp app([&](GuiContext& ctx) {
        if (spinning) {
            spinner(ctx, 12.0F);
        }
    });
    harness.frame(app);
    ASSERT_NE(harness.find_drawn(DrawnKind::Spinner, "widgets"), nullptr);
    EXPECT_TRUE(harness.repaint_requested());
    spinning = false;
    harness.frame(app);
    EXPECT_EQ(harness.find_drawn(DrawnKind::Spinner), nullptr);
    EXPECT_FALSE(harness.repaint_requested());
}

TEST(GuiWidgets, KeyPressesReachTheRawInputHookAndDearImGui) {
    GuiHarness harness;
    std::vector<bool> enter_down;
    WidgetApp app([&](GuiContext& /*ctx*/) { enter_down.push_back(ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Enter))); });
    Modifiers shift;
    shift.shift = true;
    harness.press_key(app, Key::Enter, shift);
    // press_key runs two frames, the first with Enter down and the second after its release, so
    // the callback records true and then false.
    EXPECT_EQ(enter_down, (std::vector<bool>{true, false}));
    ASSERT_EQ(app.events.size(), 2U);
    // The first event is the press, carrying the Shift modifier; the second is the release.
    const auto& press = std::get<KeyEvent>(app.events[0]);
    EXPECT_EQ(press.key, Key::Enter);
    EXPECT_TRUE(press.pressed);
    EXPECT_TRUE(press.modifiers.shift);
    EXPECT_FALSE(std::get<KeyEvent>(app.events[1]).pressed);
}

}  // namespace
}  // namespace tarvok
