// The firmware row: the chosen update file and the "Select..." button.

#include "app/firmware_row.h"

#include <imgui.h>

#include <cstdint>

#include "gui/widgets.h"

namespace tarvok {

namespace {

constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

bool is_continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// The length of the well-formed sequence that starts at `at`, or the length
// of its maximal ill-formed prefix as a negative number (at least one byte).
int sequence_length(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80U) {
        return 1;
    }
    int length = 0;
    unsigned char second_min = 0x80U;
    unsigned char second_max = 0xBFU;
    if (lead >= 0xC2U && lead <= 0xDFU) {
        length = 2;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        length = 3;
        second_min = lead == 0xE0U ? 0xA0U : 0x80U;  // no overlong forms
        second_max = lead == 0xEDU ? 0x9FU : 0xBFU;  // no surrogates
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        length = 4;
        second_min = lead == 0xF0U ? 0x90U : 0x80U;  // no overlong forms
        second_max = lead == 0xF4U ? 0x8FU : 0xBFU;  // nothing above U+10FFFF
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        const std::size_t pos = at + static_cast<std::size_t>(i);
        if (pos >= bytes.size()) {
            return -i;
        }
        const auto byte = static_cast<unsigned char>(bytes[pos]);
        const bool fits = i == 1 ? byte >= second_min && byte <= second_max : is_continuation(byte);
        if (!fits) {
            return -i;
        }
    }
    return length;
}

#ifdef _WIN32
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

std::string lossy_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const int length = sequence_length(bytes, at);
        if (length > 0) {
            text.append(bytes.substr(at, static_cast<std::size_t>(length)));
            at += static_cast<std::size_t>(length);
        } else {
            text += REPLACEMENT_CHARACTER;
            at += static_cast<std::size_t>(-length);
        }
    }
    return text;
}

std::string file_label(const std::filesystem::path& path) {
    const auto name = final_name(path);
    return name ? native_text(*name) : std::string("<No file>");
}

OpenFileDialog update_file_dialog() {
    return {
        .title = std::nullopt,
        .filters = {{"TARvok Update", {"enc"}}, {"All files", {"*"}}},
    };
}

FileDialogResult choose_update_file() { return show_open_file_dialog(update_file_dialog()); }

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
    if (ImGui::Button("Select...")) {
        // Blocks this frame until the dialog is closed. A cancel or a failure
        // keeps the file chosen before; neither is reported.
        const FileDialogResult chosen = choose_update_file();
        if (chosen && *chosen) {
            firmware_file = **chosen;
        }
    }
}

}  // namespace tarvok
