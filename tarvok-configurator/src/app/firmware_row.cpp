// The firmware row: the chosen update file and the "Select..." button.

#include "app/firmware_row.h"

#include <imgui.h>

#include <cstdint>

#include "gui/widgets.h"
#include "text/utf8.h"

namespace tarvok {

namespace {

#ifdef _WIN32
constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

// UTF-16 as UTF-8, unpaired surrogates replaced by U+FFFD.
std::string lossy_utf16(std::wstring_view units) {
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t code = units[i];
        if (code >= 0xD800U && code <= 0xDBFFU && i + 1 < units.size() && units[i + 1] >= 0xDC00U &&
            units[i + 1] <= 0xDFFFU) {
            code = 0x10000U + ((code - 0xD800U) << 10U) + (static_cast<std::uint32_t>(units[i + 1]) - 0xDC00U);
            ++i;
        } else if (code >= 0xD800U && code <= 0xDFFFU) {
            text += REPLACEMENT_CHARACTER;
            continue;
        }
        if (code < 0x80U) {
            text += static_cast<char>(code);
        } else if (code < 0x800U) {
            text += static_cast<char>(0xC0U | (code >> 6U));
            text += static_cast<char>(0x80U | (code & 0x3FU));
        } else if (code < 0x10000U) {
            text += static_cast<char>(0xE0U | (code >> 12U));
            text += static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
            text += static_cast<char>(0x80U | (code & 0x3FU));
        } else {
            text += static_cast<char>(0xF0U | (code >> 18U));
            text += static_cast<char>(0x80U | ((code >> 12U) & 0x3FU));
            text += static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
            text += static_cast<char>(0x80U | (code & 0x3FU));
        }
    }
    return text;
}
#endif

std::string native_text(const std::filesystem::path& path) {
#ifdef _WIN32
    return lossy_utf16(path.native());
#else
    return lossy_utf8(path.native());
#endif
}

// The final name component: "." components and trailing separators do not
// count, and ".." is no name.
std::optional<std::filesystem::path> final_name(const std::filesystem::path& path) {
    std::optional<std::filesystem::path> last;
    for (const std::filesystem::path& part : path.relative_path()) {
        if (part.empty() || part == ".") {
            continue;
        }
        last = part;
    }
    if (!last || *last == "..") {
        return std::nullopt;
    }
    return last;
}

}  // namespace

std::string file_label(const std::filesystem::path& path) {
    const auto name = final_name(path);
    return name ? native_text(*name) : std::string("<No file>");
}

OpenFileDialog update_file_dialog() {
    return {
        .title = std::nullopt,
        .filters = {{"TARvok Update", {"enc"}}, {"All files", {"*"}}},
        .environment = std::nullopt,
    };
}

FileDialogResult choose_update_file(const std::optional<std::vector<std::string>>& environment) {
    OpenFileDialog dialog = update_file_dialog();
    dialog.environment = environment;
    return show_open_file_dialog(dialog);
}

void draw_firmware_row(GuiContext& ctx, std::optional<std::filesystem::path>& firmware_file) {
    ImGui::AlignTextToFramePadding();
    label("Firmware: ");
    ImGui::SameLine();
    if (firmware_file) {
        label(file_label(*firmware_file));
    } else {
        italic_label(ctx, "No file selected");
    }
    ImGui::SameLine();
    if (button(ctx, "Select...")) {
        // Blocks this frame until the dialog is closed. A cancel or a failure
        // keeps the file chosen before; neither is reported.
        const FileDialogResult chosen = choose_update_file(ctx.child_environment());
        if (chosen && *chosen) {
            firmware_file = **chosen;
        }
    }
}

}  // namespace tarvok
