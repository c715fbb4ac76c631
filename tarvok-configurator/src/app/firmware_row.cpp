// The firmware row: the chosen update file and the "Select..." button.

#include "app/firmware_row.h"

#include <imgui.h>

#include "gui/widgets.h"
#include "platform/native_path.h"

namespace tarvok {

namespace {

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
    return name ? native_path_text(*name) : std::string("<No file>");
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
