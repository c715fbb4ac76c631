/*
 * Tests decide_theme on lookup results built by hand and through the real environment. A fake
 * desktop counts how often it is asked, so each test checks both the chosen theme and that the
 * desktop is consulted only when APP_THEME gives no text. It also checks ascii_lowercase and
 * lookup_env directly.
 */
#include "main/theme_decision.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "main/env_lookup.h"

namespace tarvok {
namespace {

// A desktop that answers `answer` and counts how often it was asked.
struct FakeDesktop {
    DesktopPreference answer = DesktopPreference::Dark;
    int asked = 0;
    // The lambda captures this, so the FakeDesktop must outlive the returned function; each call
    // adds one to asked.
    std::function<DesktopPreference()> callback() {
        return [this] {
            ++asked;
            return answer;
        };
    }
};

TEST(ThemeDecision, ValueOfAppThemeDecidesAloneWithoutTrimming) {
    struct Case {
        std::string value;
        Theme expected;
    };
    // The "dark\0" case keeps all five bytes, so its lowered text is not equal to "dark" even
    // though a C string would stop at the NUL.
    const Case cases[] = {
        {"dark", Theme::Dark},
        {"DARK", Theme::Dark},
        {"Dark", Theme::Dark},
        {"dArK", Theme::Dark},
        {" dark", Theme::Light},
        {"dark ", Theme::Light},
        {"dark\n", Theme::Light},
        {"\tdark", Theme::Light},
        {"", Theme::Light},
        {"light", Theme::Light},
        {"black", Theme::Light},
        {"1", Theme::Light},
        {"dar", Theme::Light},
        {"darkk", Theme::Light},
        {std::string("dark\0", 5), Theme::Light},
        // Only ASCII capitals are lowered: the Kelvin sign U+212A is not a 'k'.
        {"DAR\u212A", Theme::Light},
        {"d\u00E1rk", Theme::Light},
    };
    for (const auto& c : cases) {
        // The desktop would say dark, and then light: it must not matter.
        for (const auto preference : {DesktopPreference::Dark, DesktopPreference::Light}) {
            // Each case runs against both desktop answers, and asked staying 0 shows that the
            // value alone decided.
            FakeDesktop desktop{preference};
            EXPECT_EQ(decide_theme(EnvText{c.value}, desktop.callback()), c.expected) << '"' << c.value << '"';
            EXPECT_EQ(desktop.asked, 0) << '"' << c.value << '"';
        }
    }
}

TEST(ThemeDecision, UnsetOrNotUnicodeAsksTheDesktopOnce) {
    const std::pair<DesktopPreference, Theme> answers[] = {
        {DesktopPreference::Dark, Theme::Dark},
        {DesktopPreference::Light, Theme::Light},
        {DesktopPreference::Unspecified, Theme::Light},
    };
    // EnvUnset and EnvNotUnicode are treated alike, and an Unspecified answer counts as light.
    for (const EnvLookup& lookup : {EnvLookup{EnvUnset{}}, EnvLookup{EnvNotUnicode{}}}) {
        for (const auto& [answer, expected] : answers) {
            FakeDesktop desktop{answer};
            EXPECT_EQ(decide_theme(lookup, desktop.callback()), expected);
            EXPECT_EQ(desktop.asked, 1);
        }
    }
}

TEST(AsciiLowercase, LowersOnlyAsciiCapitals) {
    // The bytes beside the capital range ('@' before 'A', '[' after 'Z', '`' and '{' around the
    // small letters) and a two-byte UTF-8 letter must stay as they are.
    EXPECT_EQ(ascii_lowercase("AZaz09@[`{ \xC3\x84"), "azaz09@[`{ \xC3\x84");
    EXPECT_EQ(ascii_lowercase(""), "");
}

class EnvLookupTest : public ::testing::Test {
protected:
    static constexpr const char* NAME = "TARVOK_TEST_APP_THEME";
    // Each test ends with the variable removed, so its value reaches no other test.
    void TearDown() override { unsetenv(NAME); }
};

TEST_F(EnvLookupTest, GivesTheValueUnsetOrNotUnicode) {
    unsetenv(NAME);
    EXPECT_EQ(lookup_env(NAME), EnvLookup{EnvUnset{}});

    setenv(NAME, "", 1);
    EXPECT_EQ(lookup_env(NAME), EnvLookup{EnvText{""}});

    setenv(NAME, "Dark", 1);
    EXPECT_EQ(lookup_env(NAME), EnvLookup{EnvText{"Dark"}});

    setenv(NAME, "d\xC3\xA1rk", 1);
    EXPECT_EQ(lookup_env(NAME), EnvLookup{EnvText{"d\xC3\xA1rk"}});

    // The byte 0xFF never occurs in UTF-8, so this value is EnvNotUnicode.
    setenv(NAME, "dark\xFF", 1);
    EXPECT_EQ(lookup_env(NAME), EnvLookup{EnvNotUnicode{}});
}

// The whole rule through the real environment: bytes that are not UTF-8 make
// the desktop decide, even when they spell "dark" around the bad byte.
TEST_F(EnvLookupTest, NotUnicodeValueLetsTheDesktopDecide) {
    // 0x80 is a continuation byte with no lead byte, so the value is not UTF-8 and the desktop's
    // Light answer wins.
    setenv(NAME, "DARK\x80", 1);
    FakeDesktop desktop{DesktopPreference::Light};
    EXPECT_EQ(decide_theme(lookup_env(NAME), desktop.callback()), Theme::Light);
    EXPECT_EQ(desktop.asked, 1);

    setenv(NAME, "DARK", 1);
    EXPECT_EQ(decide_theme(lookup_env(NAME), desktop.callback()), Theme::Dark);
    // asked stays 1 after the second call: with valid text the desktop is not asked again.
    EXPECT_EQ(desktop.asked, 1);
}

}  // namespace
}  // namespace tarvok
