// The central panel through the headless GUI harness: the device group and
// its disabled look, the device combo box, the Update button and the log.

#include "app/update_panel.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

#include "app/configurator_app.h"
#include "app/firmware_row.h"
#include "blocking_worker.h"
#include "gui/wrapped_text.h"
#include "gui_harness.h"
#include "temp_dir.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;

constexpr const char* PANEL = "central_panel";

const DeviceEntry USB_A{"/dev/ttyUSB0", "TARvok Loader (/dev/ttyUSB0)", false};
const DeviceEntry USB_B{"/dev/ttyACM1", "Some Adapter (/dev/ttyACM1)", false};
const DeviceEntry SERIAL{"/dev/ttyS0", "/dev/ttyS0", true};

void set_devices(ConfiguratorApp& app, std::vector<DeviceEntry> devices) {
    const SharedWriteAccess state = write_shared(app.shared);
    state->devices = std::move(devices);
}

class UpdatePanelTest : public ::testing::Test {
protected:
    // The combo box has no label; it is found by its identity in the panel.
    [[nodiscard]] const HarnessItem* combo() const {
        ImGui::SetCurrentContext(harness_.imgui());
        const ImGuiWindow* panel = ImGui::FindWindowByName(PANEL);
        if (panel == nullptr) {
            return nullptr;
        }
        const ImGuiID id = ImHashStr(DEVICE_COMBO_ID, 0, panel->ID);
        for (const HarnessItem& item : harness_.last().items) {
            if (item.id == id) {
                return &item;
            }
        }
        return nullptr;
    }

    void open_combo() {
        const HarnessItem* box = combo();
        ASSERT_NE(box, nullptr) << harness_.dump();
        harness_.click_at(app_, box->center());
        // A popup is measured hidden in its first frame.
        harness_.frames(app_, 2);
    }

    // The labels of the entries in the open popup, in order.
    [[nodiscard]] std::vector<std::string> popup_entries() const {
        std::vector<std::string> labels;
        for (const HarnessItem& item : harness_.last().items) {
            if (item.window.starts_with("##Combo") && item.visible()) {
                labels.push_back(item.label);
            }
        }
        return labels;
    }

    // Texts of the log's scroll area, a child window named "central_panel/update_log_<id>".
    [[nodiscard]] std::vector<std::string> log_texts() const {
        const std::string prefix = std::string(PANEL) + "/" + LOG_AREA_ID + "_";
        std::vector<std::string> texts;
        for (const HarnessDrawn& drawn : harness_.last().drawn) {
            if (drawn.item.kind == DrawnKind::Text && drawn.window.starts_with(prefix)) {
                texts.push_back(drawn.item.text);
            }
        }
        return texts;
    }

    GuiHarness harness_;
    ConfiguratorApp app_;
};

TEST_F(UpdatePanelTest, StartsWithNothingChosen) {
    harness_.frames(app_, 2);
    const auto texts = harness_.texts(PANEL);
    const std::vector<std::string> expected{"Select TARvok", "Device: ", "Select a device", "Update Firmware",
                                            "Firmware: ", "No file selected"};
    EXPECT_EQ(texts, expected) << harness_.dump();
    EXPECT_TRUE(harness_.find_text("Select a device", PANEL)->item.italic);
    EXPECT_TRUE(harness_.find_text("No file selected", PANEL)->item.italic);
    EXPECT_FALSE(harness_.find_text("Device: ", PANEL)->item.italic);
    EXPECT_EQ(harness_.find_text("Select TARvok", PANEL)->item.style, TextStyle::Heading);
    EXPECT_EQ(harness_.find_text("Update Firmware", PANEL)->item.style, TextStyle::Heading);
    EXPECT_TRUE(harness_.has_item("Select...", PANEL));
    EXPECT_TRUE(harness_.disabled("Update", PANEL));
    EXPECT_NE(combo(), nullptr);
    EXPECT_FALSE(combo()->disabled);
}

TEST_F(UpdatePanelTest, DevicePictureIsAtMost256PointsWideWithItsAspect) {
    harness_.frames(app_, 2);
    const HarnessDrawn* picture = harness_.find_drawn(DrawnKind::Image, PANEL);
    ASSERT_NE(picture, nullptr) << harness_.dump();
    EXPECT_EQ(picture->item.text, DEVICE_PICTURE_URI);
    EXPECT_FLOAT_EQ(picture->item.max.x - picture->item.min.x, 256.0F);
    EXPECT_NEAR(picture->item.max.y - picture->item.min.y, 256.0F * 465.0F / 1465.0F, 0.01F);

    // A narrower panel shrinks it to the available width, keeping the aspect.
    GuiHarness narrow(HarnessOptions{.display_size = {200.0F, 480.0F}});
    ConfiguratorApp app;
    narrow.frames(app, 2);
    const HarnessDrawn* small = narrow.find_drawn(DrawnKind::Image, PANEL);
    ASSERT_NE(small, nullptr);
    const float width = small->item.max.x - small->item.min.x;
    EXPECT_NEAR(width, 200.0F - 16.0F, 0.5F);
    EXPECT_NEAR(small->item.max.y - small->item.min.y, width * 465.0F / 1465.0F, 0.01F);
}

TEST_F(UpdatePanelTest, UpdateButtonFollowsTheUpdateCondition) {
    for (const bool busy : {false, true}) {
        for (const bool device : {false, true}) {
            for (const bool file : {false, true}) {
                SCOPED_TRACE(testing::Message() << "busy " << busy << " device " << device << " file " << file);
                ConfiguratorApp app;
                if (device) {
                    app.selected = USB_A;
                }
                if (file) {
                    app.firmware_file = "/tmp/fw.enc";
                }
                std::optional<BlockingWorker> worker;
                if (busy) {
                    worker.emplace(app);
                }
                const bool expected = !busy && device && file;
                EXPECT_EQ(update_condition(app), expected);
                harness_.frame(app);
                EXPECT_EQ(harness_.disabled("Update", PANEL), !expected);
            }
        }
    }
}

TEST_F(UpdatePanelTest, WhileBusyTheDeviceGroupIsFadedAndInert) {
    app_.update_log.lines.push_back({"a line of the last run", std::nullopt});
    set_devices(app_, {USB_A});
    BlockingWorker worker(app_);
    harness_.frames(app_, 2);

    for (const char* text : {"Device: ", "Select a device", "Update Firmware", "Firmware: ", "No file selected"}) {
        SCOPED_TRACE(text);
        const HarnessDrawn* drawn = harness_.find_text(text, PANEL);
        ASSERT_NE(drawn, nullptr);
        EXPECT_TRUE(drawn->disabled);
    }
    EXPECT_TRUE(harness_.find_drawn(DrawnKind::Image, PANEL)->disabled);
    EXPECT_TRUE(combo()->disabled);
    EXPECT_TRUE(harness_.disabled("Select...", PANEL));
    EXPECT_TRUE(harness_.disabled("Update", PANEL));
    EXPECT_FALSE(harness_.find_text("Select TARvok", PANEL)->disabled);
    EXPECT_FALSE(harness_.find_text("a line of the last run", PANEL)->disabled);

    // The combo box does not open while busy.
    harness_.click_at(app_, combo()->center());
    harness_.frames(app_, 2);
    EXPECT_TRUE(popup_entries().empty());

    worker.release();
    ASSERT_TRUE(wait_until_idle(app_));
    harness_.frame(app_);
    EXPECT_FALSE(harness_.find_text("Device: ", PANEL)->disabled);
    EXPECT_FALSE(harness_.disabled("Select...", PANEL));
}

TEST_F(UpdatePanelTest, ShowAllDecidesWhetherNonUsbPortsAreListed) {
    set_devices(app_, {SERIAL, USB_A, USB_B});
    harness_.frames(app_, 2);
    open_combo();
    EXPECT_EQ(popup_entries(), (std::vector<std::string>{USB_A.label, USB_B.label})) << harness_.dump();

    app_.show_all = true;
    harness_.frame(app_);
    EXPECT_EQ(popup_entries(), (std::vector<std::string>{SERIAL.label, USB_A.label, USB_B.label}));

    // A chosen non-USB port stays chosen when it is hidden again.
    harness_.click(app_, SERIAL.label, ClickOptions::in("##Combo_00"));
    EXPECT_EQ(app_.selected, SERIAL);
    app_.show_all = false;
    harness_.frames(app_, 2);
    EXPECT_EQ(app_.selected, SERIAL);
    EXPECT_TRUE(harness_.text_shown(SERIAL.label, PANEL));
}

TEST_F(UpdatePanelTest, AnEmptyListOpensAnEmptyPopup) {
    harness_.frames(app_, 2);
    open_combo();
    EXPECT_TRUE(popup_entries().empty());
    EXPECT_TRUE(harness_.window_shown("##Combo_00")) << harness_.dump();
}

TEST_F(UpdatePanelTest, ClickingAnEntryStoresACopyThatRefreshesDoNotChange) {
    set_devices(app_, {USB_A, USB_B});
    app_.firmware_file = "/tmp/fw.enc";
    harness_.frames(app_, 2);
    open_combo();
    ASSERT_TRUE(harness_.click(app_, USB_B.label, ClickOptions::in("##Combo_00")));
    EXPECT_EQ(app_.selected, USB_B);
    harness_.frame(app_);
    EXPECT_TRUE(harness_.text_shown(USB_B.label, PANEL));
    EXPECT_FALSE(harness_.find_text(USB_B.label, PANEL)->item.italic);
    open_combo();
    EXPECT_TRUE(harness_.item(USB_B.label, "##Combo_00").checked());
    EXPECT_FALSE(harness_.item(USB_A.label, "##Combo_00").checked());
    harness_.click_at(app_, {1.0F, 470.0F});  // closes the popup

    // A refresh without the chosen port: the box keeps its label, Update stays enabled.
    set_devices(app_, {USB_A});
    harness_.frame(app_);
    EXPECT_EQ(app_.selected, USB_B);
    EXPECT_TRUE(harness_.text_shown(USB_B.label, PANEL));
    EXPECT_FALSE(harness_.disabled("Update", PANEL));

    // The same port under another label: the old label stays until the new entry is clicked.
    const DeviceEntry relabelled{USB_B.port, "Other Product (/dev/ttyACM1)", false};
    set_devices(app_, {USB_A, relabelled});
    harness_.frame(app_);
    EXPECT_TRUE(harness_.text_shown(USB_B.label, PANEL));
    open_combo();
    EXPECT_FALSE(harness_.item(relabelled.label, "##Combo_00").checked());
    EXPECT_FALSE(harness_.item(USB_A.label, "##Combo_00").checked());
    ASSERT_TRUE(harness_.click(app_, relabelled.label, ClickOptions::in("##Combo_00")));
    EXPECT_EQ(app_.selected, relabelled);
}

TEST_F(UpdatePanelTest, ClickingTheChosenEntryChangesNothing) {
    // Equal as paths, but spelled differently: a copy would show.
    app_.selected = DeviceEntry{"/dev//ttyUSB0/", USB_A.label, false};
    set_devices(app_, {USB_A});
    harness_.frames(app_, 2);
    open_combo();
    ASSERT_TRUE(harness_.click(app_, USB_A.label, ClickOptions::in("##Combo_00")));
    ASSERT_TRUE(app_.selected.has_value());
    EXPECT_EQ(app_.selected->port.native(), "/dev//ttyUSB0/");
}

TEST_F(UpdatePanelTest, LogShowsLinesInTheirColoursAndReportsAsOneLabel) {
    const Color32 orange = Color32::rgb(255, 100, 0);
    app_.update_log.lines = {
        {"Updating...", std::nullopt},
        {"Error: Writing frame data\n\nCaused by:\n    flush failed", orange},
    };
    harness_.frames(app_, 2);
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"Updating...", "Error: Writing frame data\n\nCaused by:\n    flush failed"}));
    const HarnessDrawn* note = harness_.find_text("Updating...", PANEL);
    EXPECT_FALSE(note->item.color.has_value());
    EXPECT_TRUE(note->item.wrapped);
    ASSERT_EQ(log_texts().size(), 2U);
    const HarnessDrawn* report = harness_.find_text(log_texts()[1], PANEL);
    EXPECT_EQ(report->item.color, orange);
    EXPECT_TRUE(report->item.wrapped);
    // Drawn line by line, the cause with its indentation.
    EXPECT_EQ(report->item.lines,
              (std::vector<std::string>{"Error: Writing frame data", "", "Caused by:", "    flush failed"}));
    EXPECT_EQ(harness_.find_drawn(DrawnKind::ProgressBar, PANEL), nullptr);
}

TEST_F(UpdatePanelTest, ProgressBarSpansTheAreaWithTheWorkersText) {
    app_.update_log.progress = Progress{0.0F, "Frame 0 of 12"};
    harness_.frames(app_, 2);
    const HarnessDrawn* bar = harness_.find_drawn(DrawnKind::ProgressBar, PANEL);
    ASSERT_NE(bar, nullptr) << harness_.dump();
    EXPECT_EQ(bar->item.text, "Frame 0 of 12");
    EXPECT_NEAR(bar->item.max.x - bar->item.min.x, 420.0F - 16.0F, 0.5F);
    // The interaction height.
    EXPECT_FLOAT_EQ(bar->item.max.y - bar->item.min.y, 18.0F);

    // Never narrower than 96 points.
    GuiHarness narrow(HarnessOptions{.display_size = {60.0F, 480.0F}});
    ConfiguratorApp app;
    app.update_log.progress = Progress{0.5F, "half"};
    narrow.frames(app, 2);
    const HarnessDrawn* narrow_bar = narrow.find_drawn(DrawnKind::ProgressBar, PANEL);
    ASSERT_NE(narrow_bar, nullptr);
    EXPECT_FLOAT_EQ(narrow_bar->item.max.x - narrow_bar->item.min.x, 96.0F);
}

// The colours of the vertices drawn inside `min`..`max` by the window
// `window_name`, without the see-through fringe of anti-aliased edges.
std::set<ImU32> vertex_colours(const std::string& window_name, Vec2 min, Vec2 max) {
    std::set<ImU32> colours;
    const ImGuiWindow* window = ImGui::FindWindowByName(window_name.c_str());
    if (window == nullptr) {
        return colours;
    }
    for (const ImDrawVert& vertex : window->DrawList->VtxBuffer) {
        if (vertex.pos.x >= min.x && vertex.pos.x <= max.x && vertex.pos.y >= min.y && vertex.pos.y <= max.y &&
            (vertex.col & IM_COL32_A_MASK) == IM_COL32_A_MASK) {
            colours.insert(vertex.col);
        }
    }
    return colours;
}

// Half filled, in the light style: white background, red fill, dark red text.
TEST_F(UpdatePanelTest, ProgressBarIsDrawnInTheSelectionColoursOnTheExtremeBackground) {
    const ImU32 background = IM_COL32(255, 255, 255, 255);
    const ImU32 fill = IM_COL32(242, 64, 64, 255);
    const ImU32 text = IM_COL32(125, 0, 0, 255);
    app_.update_log.progress = Progress{0.5F, "Transferred 50%"};
    harness_.frames(app_, 2);
    const HarnessDrawn* bar = harness_.find_drawn(DrawnKind::ProgressBar, PANEL);
    ASSERT_NE(bar, nullptr) << harness_.dump();
    EXPECT_EQ(bar->item.drawn_color, text);

    ImGui::SetCurrentContext(harness_.imgui());
    const float middle = (bar->item.min.x + bar->item.max.x) * 0.5F;
    // Right of the filled half only the background shows.
    EXPECT_EQ(vertex_colours(bar->window, {middle + 1.0F, bar->item.min.y}, bar->item.max),
              std::set<ImU32>{background});
    // The filled half holds the fill and the text.
    const std::set<ImU32> left = vertex_colours(bar->window, bar->item.min, {middle - 1.0F, bar->item.max.y});
    EXPECT_TRUE(left.contains(fill)) << left.size() << " colours";
    EXPECT_TRUE(left.contains(text)) << left.size() << " colours";
    EXPECT_FALSE(left.contains(ImGui::GetColorU32(ImGuiCol_Text))) << "the text in the normal text colour";
}

// The two spaces of the device group: 10 points below the device row and 5
// points above the second heading, each on top of the item spacing.
TEST_F(UpdatePanelTest, SpacesBelowTheDeviceRowAndAboveTheSecondHeading) {
    harness_.frames(app_, 2);
    const HarnessItem* box = combo();
    const HarnessDrawn* picture = harness_.find_drawn(DrawnKind::Image, PANEL);
    const HarnessDrawn* second_heading = harness_.find_text("Update Firmware", PANEL);
    ASSERT_NE(box, nullptr) << harness_.dump();
    ASSERT_NE(picture, nullptr) << harness_.dump();
    ASSERT_NE(second_heading, nullptr) << harness_.dump();
    ImGui::SetCurrentContext(harness_.imgui());
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    // Dear ImGui puts each new line on a whole point.
    EXPECT_NEAR(picture->item.min.y - box->max.y, spacing + 10.0F, 1.0F);
    EXPECT_NEAR(second_heading->item.min.y - picture->item.max.y, spacing + 5.0F, 1.0F);
}

TEST_F(UpdatePanelTest, ALongLogIsLaidOutLineByLineAndScrolls) {
    // Short lines, lines that wrap and reports of several lines, far more
    // than fit: the lines out of sight still take their exact place.
    const std::string long_line(300, 'x');
    for (int i = 0; i < 300; ++i) {
        std::string text = "Line " + std::to_string(i);
        if (i % 7 == 3) {
            text += " " + long_line + " words to break " + long_line;
        } else if (i % 11 == 5) {
            text += "\n\nCaused by:\n    something";
        }
        app_.update_log.lines.push_back({text, std::nullopt});
    }
    app_.update_log.progress = Progress{0.5F, "half"};
    harness_.frames(app_, 3);

    ImGui::SetCurrentContext(harness_.imgui());
    ImGuiWindow* area = nullptr;
    for (ImGuiWindow* window : harness_.imgui()->Windows) {
        if (std::string_view(window->Name).starts_with(std::string(PANEL) + "/" + LOG_AREA_ID + "_")) {
            area = window;
        }
    }
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->ScrollbarY);
    const float wrap_width = area->WorkRect.GetWidth();
    const ImGuiStyle& style = ImGui::GetStyle();
    // The body font is the default one.
    const GlyphWidths widths = current_glyph_widths();
    float expected = 0.0F;
    for (const LogLine& line : app_.update_log.lines) {
        const auto lines = static_cast<float>(break_lines(line.text, wrap_width, widths).size());
        expected += lines * ImGui::GetTextLineHeight() + style.ItemSpacing.y;
    }
    expected += 18.0F;  // the progress bar
    EXPECT_NEAR(area->ContentSize.y, expected, 0.5F);

    // At the top the first lines are drawn, the last ones not.
    auto texts = log_texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Line 0");
    EXPECT_EQ(harness_.find_drawn(DrawnKind::ProgressBar, PANEL), nullptr);

    // Dragging the content upwards scrolls down by as much.
    const Vec2 from{area->Pos.x + 100.0F, area->Pos.y + 150.0F};
    harness_.drag(app_, from, {from.x, from.y - 60.0F});
    EXPECT_NEAR(area->Scroll.y, 60.0F, 1.0F);

    // Scrolled to the end: the last line and the bar are on screen, and the
    // offset stays where it was put.
    area->Scroll.y = area->ScrollMax.y;
    harness_.frames(app_, 2);
    texts = log_texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), app_.update_log.lines.back().text);
    EXPECT_NE(harness_.find_drawn(DrawnKind::ProgressBar, PANEL), nullptr);
    app_.update_log.lines.push_back({"one more", std::nullopt});
    const float offset = area->Scroll.y;
    harness_.frames(app_, 2);
    EXPECT_FLOAT_EQ(area->Scroll.y, offset);
}

TEST(ProgressFill, FractionIsLimitedAndTheFillIsAtLeastAsWideAsHigh) {
    struct Case {
        float fraction;
        float expected;
    };
    const Case cases[] = {{0.0F, 18.0F}, {0.05F, 18.0F}, {0.5F, 100.0F}, {1.0F, 200.0F},
                          {-3.0F, 18.0F}, {7.0F, 200.0F}, {std::nanf(""), 18.0F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_FLOAT_EQ(progress_fill_width(c.fraction, 200.0F, 18.0F), c.expected);
    }
}

TEST_F(UpdatePanelTest, UpdateEmptiesTheLogInTheClicksFrameAndStartsTheWorker) {
    // The previous run's lines and bar.
    app_.update_log.lines = {{"Opened \"/dev/ttyUSB0\". Checking device state...", std::nullopt},
                             {"Error: Writing frame data", Color32::rgb(255, 100, 0)}};
    app_.update_log.progress = Progress{0.4F, "Frame 4 of 10"};
    auto old_channel = make_message_channel();
    app_.receiver = std::move(old_channel.receiver);

    // A file that does not exist: the worker fails at once, with a report.
    app_.selected = USB_A;
    app_.firmware_file = "/nonexistent/folder/fw.enc";
    harness_.frames(app_, 2);
    const long references_before = app_.shared.use_count();
    ASSERT_TRUE(harness_.click(app_, "Update", ClickOptions::in(PANEL)));

    // The click's frame: empty log, no bar.
    EXPECT_TRUE(log_texts().empty()) << harness_.dump();
    EXPECT_EQ(harness_.find_drawn(DrawnKind::ProgressBar, PANEL), nullptr);
    EXPECT_FALSE(app_.worker.empty());
    // The previous run's receiver was released with its channel.
    EXPECT_FALSE(old_channel.sender.send(Note{"late"}).has_value());

    ASSERT_TRUE(wait_until_idle(app_));
    harness_.frame(app_);
    const auto texts = log_texts();
    ASSERT_FALSE(texts.empty()) << harness_.dump();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& text) { return text.starts_with("Error: Opening update file"); }),
              1)
        << harness_.dump();
    for (const std::string& text : texts) {
        EXPECT_EQ(text.find("Frame 4 of 10"), std::string::npos);
        EXPECT_EQ(text.find("Opened "), std::string::npos);
    }
    // The worker gave its reference back.
    EXPECT_EQ(app_.shared.use_count(), references_before);

    // A second run replaces the first one's lines.
    const std::size_t first_run_lines = app_.update_log.lines.size();
    ASSERT_TRUE(harness_.click(app_, "Update", ClickOptions::in(PANEL)));
    EXPECT_TRUE(log_texts().empty());
    ASSERT_TRUE(wait_until_idle(app_));
    harness_.frame(app_);
    EXPECT_EQ(app_.update_log.lines.size(), first_run_lines);
}

TEST_F(UpdatePanelTest, StartUpdateTestsTheConditionAgain) {
    app_.selected = USB_A;
    app_.firmware_file = "/tmp/fw.enc";
    app_.update_log.lines = {{"kept", std::nullopt}};
    BlockingWorker worker(app_);
    start_update(app_);
    EXPECT_EQ(app_.update_log.lines.size(), 1U);
    EXPECT_FALSE(app_.receiver.has_value());
    worker.release();
}

// --- The firmware row with a stand-in zenity on the program search path ---

class FirmwareRowTest : public UpdatePanelTest {
protected:
    void SetUp() override {
        if (const char* path = std::getenv("PATH")) {
            old_path_ = path;
        }
        ::setenv("PATH", dir_.path().c_str(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
    }
    void TearDown() override {
        ::setenv("PATH", old_path_.c_str(), 1);
    }

    void zenity_answers(int status, const std::string& output) const {
        const fs::path script = dir_.path() / "zenity";
        {
            std::ofstream out(script);
            out << "#!/bin/sh\nprintf '%s\\n' '" << output << "'\nexit " << status << "\n";
        }
        fs::permissions(script, fs::perms::owner_all);
    }

    void click_select() {
        ASSERT_TRUE(harness_.click(app_, "Select...", ClickOptions::in(PANEL)));
        harness_.frame(app_);
    }

    TempDir dir_{"tarvok-row"};
    std::string old_path_;
};

TEST_F(FirmwareRowTest, ChoosingCancellingAndFailingDialogs) {
    harness_.frames(app_, 2);

    // Neither program present: nothing changes, nothing is shown.
    click_select();
    EXPECT_FALSE(app_.firmware_file.has_value());
    EXPECT_TRUE(harness_.text_shown("No file selected", PANEL));

    zenity_answers(0, "/home/user/updates/tarvok-1.2.enc");
    click_select();
    EXPECT_EQ(app_.firmware_file, fs::path("/home/user/updates/tarvok-1.2.enc"));
    EXPECT_TRUE(harness_.text_shown("tarvok-1.2.enc", PANEL)) << harness_.dump();
    EXPECT_FALSE(harness_.find_text("tarvok-1.2.enc", PANEL)->item.italic);

    // Cancel and failure keep the choice.
    zenity_answers(1, "");
    click_select();
    EXPECT_EQ(app_.firmware_file, fs::path("/home/user/updates/tarvok-1.2.enc"));
    zenity_answers(5, "/other.enc");
    click_select();
    EXPECT_EQ(app_.firmware_file, fs::path("/home/user/updates/tarvok-1.2.enc"));
    EXPECT_TRUE(harness_.text_shown("tarvok-1.2.enc", PANEL));

    // Another choice replaces it; a name that is not valid text is shown
    // with replacement characters but stored as returned.
    zenity_answers(0, "/tmp/fw-\xff.enc");
    click_select();
    EXPECT_EQ(app_.firmware_file->native(), "/tmp/fw-\xff.enc");
    EXPECT_TRUE(harness_.text_shown("fw-\xEF\xBF\xBD.enc", PANEL)) << harness_.dump();

    // A path without a final name still counts as chosen.
    zenity_answers(0, "/tmp/..");
    click_select();
    EXPECT_TRUE(harness_.text_shown("<No file>", PANEL));
    app_.selected = USB_A;
    harness_.frame(app_);
    EXPECT_FALSE(harness_.disabled("Update", PANEL));
}

TEST(FileLabel, FinalComponentOrNoFile) {
    struct Case {
        const char* path;
        const char* label;
    };
    const Case cases[] = {
        {"/home/user/fw.enc", "fw.enc"},
        {"fw.enc", "fw.enc"},
        {"/home/user/dir/", "dir"},
        {"/home/user/dir/.", "dir"},
        {"./fw.enc", "fw.enc"},
        {"", "<No file>"},
        {"/", "<No file>"},
        {"//", "<No file>"},
        {"/home/..", "<No file>"},
        {"..", "<No file>"},
        {".", "<No file>"},
        {"/tmp/\xC3\xA9t\xC3\xA9.enc", "\xC3\xA9t\xC3\xA9.enc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(file_label(c.path), c.label);
    }
}

TEST(UpdateFileDialog, TwoFiltersInOrderAndTheDefaultTitle) {
    const OpenFileDialog dialog = update_file_dialog();
    EXPECT_FALSE(dialog.title.has_value());
    ASSERT_EQ(dialog.filters.size(), 2U);
    EXPECT_EQ(filter_description(dialog.filters[0]), "TARvok Update (*.enc)");
    EXPECT_EQ(filter_description(dialog.filters[1]), "All files (*.*)");
}

}  // namespace
}  // namespace tarvok
