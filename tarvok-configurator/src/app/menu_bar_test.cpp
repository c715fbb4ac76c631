/*
 * Runs draw_menu_bar through GuiHarness, which executes whole frames of ConfiguratorApp without a
 * screen and records the items, windows, drawn images and open-url requests of each frame. SetUp
 * replaces quit_process with a recorder and runs two frames before any test clicks. BlockingWorker
 * keeps the app busy until release(), and wait_until_idle then waits for the worker to finish, so
 * tests can compare the menus in the busy and idle states.
 */
#include "app/menu_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/configurator_app.h"
#include "app/web_links.h"
#include "blocking_worker.h"
#include "gui_harness.h"
#include "imgui.h"

namespace tarvok {
namespace {

class MenuBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Quit only records its status, so tests can check whether it fired and with what value.
        app.quit_process = [this](int status) { quit_calls.push_back(status); };
        harness.frames(app, 2);
    }

    // Opens a menu of the menu bar and checks that its first entry is on screen.
    void open_menu(std::string_view menu, std::string_view first_entry) {
        // An ASSERT in a void helper returns only from the helper; the calling test keeps running,
        // with the failure recorded.
        ASSERT_TRUE(harness.click(app, menu, "top_panel"));
        ASSERT_TRUE(harness.find(first_entry) != nullptr && harness.find(first_entry)->visible())
            << harness.dump();
    }

    // Entries of a closed menu are missing or not visible, so this check tells an open menu from a
    // closed one.
    [[nodiscard]] bool entry_on_screen(std::string_view label) const {
        const HarnessItem* item = harness.find(label);
        return item != nullptr && item->visible();
    }

    GuiHarness harness;
    ConfiguratorApp app;
    std::vector<int> quit_calls;
};

TEST_F(MenuBarTest, MenusAndLogoSitInTheTopPanel) {
    EXPECT_TRUE(harness.has_item("Devices", "top_panel"));
    EXPECT_TRUE(harness.has_item("Help", "top_panel"));
    const HarnessItem& devices = harness.item("Devices", "top_panel");
    const HarnessItem& help = harness.item("Help", "top_panel");
    // Devices ends before Help begins, following the order of the begin_menu calls.
    EXPECT_LE(devices.max.x, help.min.x);

    // The default style is light, so the black logo is the one drawn, found by its URI.
    const HarnessItem& logo = harness.item(std::string(LOGO_BLACK_URI), "top_panel");
    const HarnessWindow* panel = harness.window("top_panel");
    ASSERT_NE(panel, nullptr);
    // At the right end, vertically centred, 0.8 of the bar's height, aspect kept.
    EXPECT_GT(logo.min.x, help.max.x);
    // The logo's right edge lands close to the panel's edge, leaving only the bar's offset from
    // right - size.x.
    EXPECT_NEAR(panel->max.x - logo.max.x, 8.0F, 1.0F);
    const float bar_height = panel->max.y - panel->min.y;
    EXPECT_NEAR(logo.max.y - logo.min.y, 0.8F * bar_height, 0.01F);
    EXPECT_NEAR((logo.max.x - logo.min.x) / (logo.max.y - logo.min.y), 287.0F / 32.0F, 0.01F);
    EXPECT_NEAR((logo.min.y + logo.max.y) * 0.5F, (panel->min.y + panel->max.y) * 0.5F, 0.01F);
}

TEST_F(MenuBarTest, BusyDisablesDevicesEntriesAndQuitOnly) {
    // While the worker exists the app is busy; one frame draws the menus in that state.
    BlockingWorker worker(app);
    harness.frame(app);

    open_menu("Devices", "Refresh");
    EXPECT_FALSE(harness.disabled("Devices", "top_panel")) << "the menu title stays usable";
    EXPECT_TRUE(harness.disabled("Refresh"));
    EXPECT_TRUE(harness.disabled("Show all"));

    ASSERT_TRUE(harness.click(app, "Show all"));
    EXPECT_FALSE(app.show_all) << "a disabled check box ignores clicks";
    ASSERT_TRUE(harness.click(app, "Refresh"));
    // The disabled Refresh neither closes the menu nor starts a search, so the same blocking
    // worker is still running.
    EXPECT_TRUE(entry_on_screen("Refresh")) << "a disabled entry does not close the menu";
    EXPECT_TRUE(app.busy()) << "still the blocking worker";

    open_menu("Help", "About");
    EXPECT_FALSE(harness.disabled("About"));
    EXPECT_FALSE(harness.disabled("Contact manufacturer"));
    EXPECT_FALSE(harness.disabled("Open product page"));
    // Quit is the only disabled entry in Help, and the click on it leaves quit_calls empty.
    EXPECT_TRUE(harness.disabled("Quit"));
    ASSERT_TRUE(harness.click(app, "Quit"));
    EXPECT_TRUE(quit_calls.empty());
    // The logo sits outside any disabled block, so it stays clickable while busy.
    EXPECT_FALSE(harness.disabled(std::string(LOGO_BLACK_URI), "top_panel"));

    // The first frame that sees the worker finished enables everything again.
    worker.release();
    ASSERT_TRUE(wait_until_idle(app));
    // A single frame after the worker finishes is enough to enable the entries again.
    harness.frame(app);
    EXPECT_FALSE(harness.disabled("Quit"));
    open_menu("Devices", "Refresh");
    EXPECT_FALSE(harness.disabled("Refresh"));
    EXPECT_FALSE(harness.disabled("Show all"));
}

TEST_F(MenuBarTest, RefreshClosesTheMenuAndStartsTheSearch) {
    open_menu("Devices", "Refresh");
    ASSERT_TRUE(harness.click(app, "Refresh"));
    // The search fills the worker slot within the click's own frame.
    EXPECT_FALSE(app.worker.empty()) << "the search was started into the worker slot";
    harness.frame(app);
    // CloseCurrentPopup took effect, so the menu is gone on the next frame.
    EXPECT_FALSE(entry_on_screen("Refresh")) << harness.dump();

    ASSERT_TRUE(wait_until_idle(app));
    harness.frame(app);
    // The status is read from shared state once the search has ended.
    EXPECT_FALSE(read_shared(app.shared)->status.empty()) << "the search reported its result";
}

TEST_F(MenuBarTest, ShowAllTogglesAndKeepsTheMenuOpen) {
    open_menu("Devices", "Show all");
    EXPECT_FALSE(harness.item("Show all").checked());

    ASSERT_TRUE(harness.click(app, "Show all"));
    EXPECT_TRUE(app.show_all);
    EXPECT_TRUE(entry_on_screen("Show all"));
    EXPECT_TRUE(harness.item("Show all").checked());

    // The second click clears the flag again; Refresh still being visible shows that the menu
    // stayed open.
    ASSERT_TRUE(harness.click(app, "Show all"));
    EXPECT_FALSE(app.show_all);
    EXPECT_TRUE(entry_on_screen("Refresh"));
}

TEST_F(MenuBarTest, AboutClosesTheMenuAndOpensTheWindowFromTheNextFrame) {
    open_menu("Help", "About");
    ASSERT_TRUE(harness.click(app, "About"));
    EXPECT_TRUE(app.show_about);
    // show_about is set while the menu bar is drawn, after the About window has already had its
    // turn in this frame.
    EXPECT_FALSE(harness.window_submitted("About")) << "the window is drawn before the menu bar";

    harness.frame(app);
    EXPECT_TRUE(harness.window_submitted("About"));
    EXPECT_FALSE(entry_on_screen("Contact manufacturer")) << "the menu closed";

    // Choosing "About" again while it is open leaves it open.
    harness.frame(app);
    open_menu("Help", "About");
    ASSERT_TRUE(harness.click(app, "About"));
    harness.frame(app);
    EXPECT_TRUE(app.show_about);
    EXPECT_TRUE(harness.window_shown("About"));
}

TEST_F(MenuBarTest, LinksFileOpenUrlRequestsAndKeepTheMenuOpen) {
    struct Case {
        std::string_view entry;
        std::string_view url;
    };
    for (const Case& link : {Case{"Contact manufacturer", CONTACT_MAILTO_URL},
                             Case{"Open product page", PRODUCT_PAGE_URL}}) {
        SCOPED_TRACE(std::string(link.entry));
        // The menu is reopened only if the previous link had closed it; since the links keep it
        // open, the second case reuses it.
        if (!entry_on_screen(link.entry)) {
            open_menu("Help", "About");
        }
        ASSERT_TRUE(harness.click(app, link.entry));
        EXPECT_EQ(harness.open_url_requests(), (std::vector<OpenUrlRequest>{{std::string(link.url), true}}));
        harness.frame(app);
        EXPECT_TRUE(entry_on_screen(link.entry)) << "the menu stays open";
        // The requests are those of the last frame, so a frame without a click has none.
        EXPECT_TRUE(harness.open_url_requests().empty()) << "one request per click";
    }
}

TEST_F(MenuBarTest, ContactEntryHasItsHoverText) {
    open_menu("Help", "Contact manufacturer");
    ASSERT_TRUE(harness.hover(app, "Contact manufacturer"));
    harness.frames(app, 2);
    EXPECT_TRUE(harness.text_shown("Send an email to the manufacturer")) << harness.dump();
}

TEST_F(MenuBarTest, QuitWhileIdleEndsWithStatusZero) {
    open_menu("Help", "Quit");
    EXPECT_FALSE(harness.disabled("Quit"));
    ASSERT_TRUE(harness.click(app, "Quit"));
    // Exactly one call, with status 0.
    EXPECT_EQ(quit_calls, std::vector<int>{0});
}

TEST_F(MenuBarTest, LogoFollowsTheStyleAndOpensTheHomePage) {
    EXPECT_TRUE(harness.has_item(std::string(LOGO_BLACK_URI), "top_panel"));
    EXPECT_FALSE(harness.has_item(std::string(LOGO_WHITE_URI)));

    // The logo URI follows the style on the very next frame, and only one of the two logos is
    // present at a time.
    harness.ctx().set_visuals(dark_visuals());
    harness.frame(app);
    EXPECT_TRUE(harness.has_item(std::string(LOGO_WHITE_URI), "top_panel"));
    EXPECT_FALSE(harness.has_item(std::string(LOGO_BLACK_URI)));
    const HarnessDrawn* image = harness.find_drawn(DrawnKind::Image, "top_panel");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->item.text, LOGO_WHITE_URI);

    // Hovering sets the hand cursor; clicking sends one request for the home page.
    ASSERT_TRUE(harness.hover(app, std::string(LOGO_WHITE_URI)));
    EXPECT_EQ(harness.mouse_cursor(), ImGuiMouseCursor_Hand);
    ASSERT_TRUE(harness.click(app, std::string(LOGO_WHITE_URI)));
    EXPECT_EQ(harness.open_url_requests(), (std::vector<OpenUrlRequest>{{std::string(HOME_PAGE_URL), true}}));

    harness.ctx().set_visuals(light_visuals());
    harness.frame(app);
    EXPECT_TRUE(harness.has_item(std::string(LOGO_BLACK_URI), "top_panel"));
}

}  // namespace
}  // namespace tarvok
