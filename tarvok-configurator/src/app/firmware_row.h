#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <string>

#include "gui/gui_context.h"
#include "platform/file_dialog.h"

namespace tarvok {

// The row of the central panel that shows the chosen update file and offers
// "Select..." to choose another. A choice replaces `firmware_file`; a cancel
// or a failed dialog leaves it as it was, silently.
void draw_firmware_row(GuiContext& ctx, std::optional<std::filesystem::path>& firmware_file);

// The dialog for the update file: open one file, filters "TARvok Update"
// (*.enc) and "All files", the dialog's default title.
OpenFileDialog update_file_dialog();

// Shows the update file dialog and waits until it is closed: the chosen
// path, nothing when cancelled, or a failure. A dialog program gets
// `environment` ("NAME=value" entries), or this process's own when none.
FileDialogResult choose_update_file(const std::optional<std::vector<std::string>>& environment = std::nullopt);

// The text shown for a chosen file: its final name component as text, bytes
// that are not valid text replaced by U+FFFD; "<No file>" when the path has
// no final name (empty, a root, or ending in "..").
std::string file_label(const std::filesystem::path& path);

}  // namespace tarvok
