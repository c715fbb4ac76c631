/*
 * Picks the window theme: a text value of APP_THEME decides by an ASCII case-insensitive match
 * with "dark", otherwise the desktop callback does.
 */
#include "main/theme_decision.h"

namespace tarvok {

std::string ascii_lowercase(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            // Only the bytes A to Z change, so multi-byte UTF-8 sequences pass through untouched.
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

Theme decide_theme(const EnvLookup& app_theme, const std::function<DesktopPreference()>& ask_desktop) {
    if (const auto* value = std::get_if<EnvText>(&app_theme)) {
        return ascii_lowercase(value->text) == "dark" ? Theme::Dark : Theme::Light;
    }
    return ask_desktop() == DesktopPreference::Dark ? Theme::Dark : Theme::Light;
}

}  // namespace tarvok
