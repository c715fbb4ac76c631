#pragma once

// The Linux open-file dialog: a separate desktop program, zenity or kdialog.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_dialog.h"

namespace tarvok {

// The two dialog programs.
enum class DialogProgram { Zenity, Kdialog };

// The title the Linux dialog programs get when the dialog sets none.
inline constexpr std::string_view DEFAULT_DIALOG_TITLE = "Open File";

// kdialog first only under KDE with an X display named; zenity first otherwise.
std::array<DialogProgram, 2> dialog_program_order(std::optional<std::string_view> xdg_current_desktop,
                                                  std::optional<std::string_view> display);

// The argument vectors (after the program name) of the two programs.
std::vector<std::string> zenity_arguments(const OpenFileDialog& dialog);
std::vector<std::string> kdialog_arguments(const OpenFileDialog& dialog);

}  // namespace tarvok
