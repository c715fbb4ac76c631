// The log of a whole successful update, line by line as it is drawn: the real
// application through the GUI harness at the window's default size, with the
// program's fonts and text sizes, against the simulated device on a
// pseudo-terminal.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "app/configurator_app.h"
#include "app/update_panel.h"
#include "gui_harness.h"
#include "sim_device.h"
#include "sim_script.h"
#include "temp_dir.h"
#include "update_file_text.h"

namespace tarvok {
namespace {

using namespace std::chrono_literals;

constexpr const char* PANEL = "central_panel";

// The lines drawn in the log area in the last frame, top to bottom.
std::vector<std::string> drawn_log_lines(const GuiHarness& harness) {
    const std::string area = std::string(PANEL) + "/" + LOG_AREA_ID + "_";
    std::vector<std::string> lines;
    for (const HarnessDrawn& drawn : harness.last().drawn) {
        if (drawn.item.kind == DrawnKind::Text && drawn.window.starts_with(area)) {
            EXPECT_TRUE(drawn.item.wrapped) << drawn.item.text;
            lines.insert(lines.end(), drawn.item.lines.begin(), drawn.item.lines.end());
        }
    }
    return lines;
}

struct WholeUpdate {
    const char* name;
    SimScript script;
    // The lines of the finished log, given the port.
    std::vector<std::string> (*lines)(const std::string& port);
};

TEST(UpdateLogLines, AWholeSuccessfulUpdateAtTheDefaultSize) {
    const std::vector<WholeUpdate> cases = {
        {"bootloader waiting", SimScript::bootloader({SimReply::ok(), SimReply::ok()}, std::nullopt),
         [](const std::string& port) {
             return std::vector<std::string>{
                 "Update seems valid.",
                 "Opened \"" + port + "\". Checking device state...",
                 "TARvok Bootloader is active. Announcing and starting",
                 "update...",
                 "Transferring...",
                 "Updated successfully!",
             };
         }},
        {"application running",
         SimScript::running_app(0x01, SimScript::bootloader({SimReply::ok(), SimReply::ok()}, std::nullopt)),
         [](const std::string& port) {
             return std::vector<std::string>{
                 "Update seems valid.",
                 "Opened \"" + port + "\". Checking device state...",
                 "TARvok App is likely running. Entering bootloader...",
                 "TARvok Bootloader is active. Announcing and starting",
                 "update...",
                 "Transferring...",
                 "Updated successfully!",
             };
         }},
    };
    const TempDir dir("tarvok-log-lines");
    const std::vector<std::vector<std::uint8_t>> frames{{1, 2, 3, 4, 5, 6, 7, 8}, std::vector<std::uint8_t>(18, 0x5A)};
    const std::filesystem::path file = dir.write("firmware.enc", update_file_text(frames, HexCase::Lower));
    for (const WholeUpdate& c : cases) {
        SCOPED_TRACE(c.name);
        SimDevice device(c.script);
        GuiHarness harness;  // 420 x 480
        ConfiguratorApp app;
        app.selected = DeviceEntry{device.slave_path(), "TARvok (" + device.slave_path() + ")", false};
        app.firmware_file = file;
        harness.frames(app, 2);
        ASSERT_TRUE(harness.click(app, "Update", ClickOptions::in(PANEL)));

        // Frames go on while the update runs, as the spinner keeps them coming.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (app.busy() && std::chrono::steady_clock::now() < deadline) {
            harness.frame(app);
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_FALSE(app.busy()) << "the update did not end";
        harness.frames(app, 2);
        ASSERT_EQ(read_shared(app.shared)->status, "Updated!") << harness.dump();
        EXPECT_EQ(drawn_log_lines(harness), c.lines(device.slave_path())) << harness.dump();
        EXPECT_EQ(harness.find_drawn(DrawnKind::ProgressBar, PANEL), nullptr);
    }
}

}  // namespace
}  // namespace tarvok
